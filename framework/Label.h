/*
 * A label that is both a QLabel and a Control, with its own text accessors.
 */
#pragma once
#include <QLabel>

#include "Control.h"

class Label : public QLabel, public Control {
    Q_OBJECT
public:
    /* SetTextAlign takes these values as a plain int. */
    enum Align { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    explicit Label(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    void SetTextAlign(int align);
    void SetBold(bool bold);
};
