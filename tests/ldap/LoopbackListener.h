#pragma once
// A listening socket on a free loopback port, for the test peers that stand in for a server.

// The socket (close-on-exec), with its port in `port`; -1 when none could be had.
int ListenOnLoopback(int& port);
