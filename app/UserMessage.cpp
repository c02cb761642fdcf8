#include "app/UserMessage.h"

void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text) {
    if (box) {
        box->setText(text);
        return;
    }
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("glcdterm"), text, QMessageBox::Ok,
                          parent);
    box->setObjectName(QStringLiteral("Message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
