#pragma once
#include <QString>

// Registers with the running application a font of our own whose ten digits
// each have a width of their own (others fit figures in faces whose digits
// share one), and gives its family. Its glyphs draw nothing; they only
// advance: the digits, " ?.kHzbps" and nothing else.
QString InstallProportionalDigitsFont();
