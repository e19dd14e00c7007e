#pragma once
// The height of every line in the window's lists, the list boxes and the tree list alike.

constexpr int kItemHeight = 15;
