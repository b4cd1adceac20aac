/*
 * A push button that raises Action when clicked and can be made the default button.
 */
#pragma once
#include <QPushButton>
#include "Control.h"

class PushButton : public QPushButton, public Control {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);

    Event<void()> Action{this};

    void SetCaption(const QString& caption) { setText(caption); }
    /* Auto-default is set together with default, overriding the constructor's off. */
    void SetDefault(bool isDefault) {
        setDefault(isDefault);
        setAutoDefault(isDefault);
    }
};
