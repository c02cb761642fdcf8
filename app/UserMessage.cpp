/*
 * Shows failures in one warning box that is reused while it lives: the first call builds and opens
 * it, later ones change its text.
 */
#include "app/UserMessage.h"

void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail) {
    const bool shown = box;
    if (!shown) {
        box = new QMessageBox(QMessageBox::Warning, QStringLiteral("glcdterm"), text,
                              QMessageBox::Ok, parent);
        box->setObjectName(QStringLiteral("Message"));
        // Closing deletes the box, which nulls the caller's QPointer, so the next failure builds a
        // new one.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
    }
    box->setText(text);
    box->setDetailedText(detail);
    if (!shown)
        box->open();
}

void addToUserMessage(QMessageBox& box, const QString& text, const QString& detail) {
    box.setText(box.text() + QLatin1Char('\n') + text);
    if (!detail.isEmpty()) {
        const QString earlier = box.detailedText();
        box.setDetailedText(earlier.isEmpty() ? detail : earlier + QLatin1Char('\n') + detail);
    }
}
