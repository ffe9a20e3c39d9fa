#include "app/SecondaryForm.h"

#include "app/Unit1_copy.h"

#include <QCloseEvent>

namespace tarvelo {

void SecondaryForm::ShowWindow() {
    form1_.ShowOver(this);
}

void SecondaryForm::FormClose() {
    form1_.SetMainEnabled(true);
}

void SecondaryForm::BackToMain() {
    form1_.SetMainEnabled(true);
    hide();
}

void SecondaryForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

} // namespace tarvelo
