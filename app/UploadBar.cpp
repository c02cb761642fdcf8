/*
 * Shows the progress of an upload or of a file of commands, and tells it to screen readers in
 * percent. showProgress() and showStep() store the numbers and which of the two kinds is running;
 * text() and percent() work from these fields, and the accessible interface asks the bar for both
 * instead of keeping a copy. The bar's own range stays in pixels or steps.
 */
#include "app/UploadBar.h"

#include "image/UploadProgress.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <algorithm>

namespace {

// Qt tells a bar's value as its count, here of pixels; a screen reader is told the percentage.
class UploadBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UploadBarAccessible(UploadBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? bar().text() : QAccessibleWidget::text(t);
    }
    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override {
        // The value interface is the second base, so the cast has to adjust the pointer; other
        // types are left to the widget's interface.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // Goes with the limits 0 and 100 below. With 2 of 8 sent, the bar holds 2 of 8 and a screen
    // reader hears 25 of 100.
    [[nodiscard]] QVariant currentValue() const override { return bar().percent(); }
    void setCurrentValue(const QVariant&) override {}
    [[nodiscard]] QVariant maximumValue() const override { return 100; }
    [[nodiscard]] QVariant minimumValue() const override { return 0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 0; }

private:
    [[nodiscard]] const UploadBar& bar() const { return *static_cast<UploadBar*>(widget()); }
};

QAccessibleInterface* uploadBarAccessible(const QString& className, QObject* object) {
    if (className == QLatin1StringView(UploadBar::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new UploadBarAccessible(static_cast<UploadBar*>(object));
    return nullptr;
}

} // namespace

UploadBar::UploadBar(QWidget* parent)
    : QProgressBar(parent) {
    // Installed here, it is in place before a bar can be asked for its interface. Qt keeps the
    // same factory once, so further bars add nothing.
    QAccessible::installFactory(uploadBarAccessible);
}

void UploadBar::showProgress(int sent, int total, double secondsLeft) {
    // The fields come first: setValue() can lead to text() being read, which must find the new
    // numbers.
    m_sent = sent;
    m_total = total;
    m_secondsLeft = secondsLeft;
    m_steps = false;
    // A range of 0 would make the bar a busy indicator.
    setMaximum(std::max(1, total));
    // After the maximum, since a value outside the range is ignored: going from 40 steps to 500 of
    // 2000 pixels, 500 would be refused while the maximum was still 40.
    setValue(sent);
    // The value alone need not change for the time left to.
    update();
}

void UploadBar::showStep(int at, int total) {
    m_sent = at;
    m_total = total;
    // The time left keeps its old value, which text() does not read while this is set.
    m_steps = true;
    setMaximum(std::max(1, total));
    setValue(at);
    update();
}

QString UploadBar::text() const {
    if (m_steps)
        return QStringLiteral("%1 of %2").arg(m_sent).arg(m_total);
    return QStringLiteral("%1%, %2").arg(percent()).arg(timeLeftText(m_secondsLeft));
}

int UploadBar::percent() const { return uploadPercent(m_sent, m_total); }
