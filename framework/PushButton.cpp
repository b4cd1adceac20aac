/*
 * Raises the button's Action on every click; auto-default starts off.
 */
#include "PushButton.h"

PushButton::PushButton(QWidget* parent) : QPushButton(parent), Control(this) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, EventScope(), [this] { Action(); });
}
