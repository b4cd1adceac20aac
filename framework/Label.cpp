/*
 * Sets up a plain-text, unwrapped label and maps its alignment codes and boldness onto Qt's
 * settings.
 */
#include "Label.h"

Label::Label(QWidget* parent) : QLabel(parent), Control(this) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    SetTextAlign(AlignLeft);
}

void Label::SetTextAlign(int align) {
    // Any other code, out-of-range ones included, aligns left; the text always sits at the top.
    Qt::Alignment h = align == AlignRight    ? Qt::AlignRight
                      : align == AlignCenter ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
}

void Label::SetBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}
