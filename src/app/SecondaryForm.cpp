/*
 * Gives a secondary window its way in and out. ShowWindow only puts the form over the main window:
 * callers such as TForm1::N6Click disable the main window first, and closeEvent or BackToMain
 * enables it again.
 */
#include "app/SecondaryForm.h"

#include "app/Unit1_copy.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace tarvelo {

void SecondaryForm::ShowWindow() {
    form1_.ShowOver(this);
}

void SecondaryForm::FormClose() {
    form1_.SetMainEnabled(true);
}

void SecondaryForm::BackToMain() {
    // hide() sends no close event, so closeEvent does not run on this way out and the main window
    // has to be enabled here.
    form1_.SetMainEnabled(true);
    hide();
}

void SecondaryForm::SetDefaultButton(QPushButton* button) {
    defaultButton_ = button;
    // A focused button takes Enter itself.
    button->setAutoDefault(true);
}

void SecondaryForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void SecondaryForm::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad arrives with KeypadModifier set, so that bit is masked out; Ctrl+Enter
    // still has a bit left and goes to QWidget.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (defaultButton_ && defaultButton_->isEnabled())
            defaultButton_->click();
        break;
    case Qt::Key_Escape:
        // A form shown as a tab of another window leaves Escape to that window.
        if (isWindow())
            close();
        else
            QWidget::keyPressEvent(event);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SecondaryForm::BecomeResizableDialog() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
}

} // namespace tarvelo
