#include "app/UserMessage.h"

#include <QPushButton>

namespace {

const QString offerName = QStringLiteral("Offer");

} // namespace

void showUserMessage(QPointer<QMessageBox>& box, QWidget* parent, const QString& text,
                     const QString& detail, const MessageOffer& offer) {
    const bool shown = box;
    if (!shown) {
        box = new QMessageBox(QMessageBox::Warning, QStringLiteral("glcdterm"), text,
                              QMessageBox::Ok, parent);
        box->setObjectName(QStringLiteral("Message"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
    }
    box->setText(text);
    box->setDetailedText(detail);
    // An earlier text's offer goes with it.
    if (auto* earlier = box->findChild<QPushButton*>(offerName)) {
        box->removeButton(earlier);
        delete earlier;
    }
    if (offer.act) {
        QPushButton* button = box->addButton(offer.caption, QMessageBox::AcceptRole);
        button->setObjectName(offerName);
        // The box closes on the click first, as on any of its buttons.
        QObject::connect(button, &QPushButton::clicked, box, offer.act);
    }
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
