#pragma once
// The window's fonts. Where Arial or Courier New is missing, their metric-compatible
// stand-ins take their place, so that text keeps the widths the layout was made for.

#include <QFont>

QFont ArialFont(int pixels, bool bold = false);
QFont CourierNewFont(int pixels);
