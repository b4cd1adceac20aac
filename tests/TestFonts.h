#pragma once
#include <QString>
#include <map>
#include <utility>

// Fonts of our own for the tests of the font fit, registered with the running
// application: their glyphs draw nothing and only advance, by the widths
// given in thousandths of an em (500 for a character not given); each covers
// the digits and " ?.kHzbps". Each gives its family, or an empty text when
// the font did not install.

// The ten digits each of a width of its own.
QString InstallDigitsOfManyWidthsFont();

// Digits of one width, but "3" kerned apart from "3", and "7" towards ".".
QString InstallKernedDigitsFont();
