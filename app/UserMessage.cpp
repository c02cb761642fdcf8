#include "app/UserMessage.h"

void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail) {
    if (box) {
        box->setText(text);
        box->setDetailedText(detail);
        return;
    }
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("glcdterm"), text, QMessageBox::Ok,
                          parent);
    box->setObjectName(QStringLiteral("Message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setDetailedText(detail);
    box->open();
}
