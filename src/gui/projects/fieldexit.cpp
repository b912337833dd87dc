#include "gui/projects/fieldexit.h"

#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace loftwing {

namespace {

class FieldExitFilter : public QObject
{
public:
    FieldExitFilter(QWidget *field, std::function<void()> check) : QObject(field), m_check(std::move(check))
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_check();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

void keepFocus(QLineEdit *field)
{
    // The focus is moving on when the field hears of it; it is taken back once that is done.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

} // namespace

void onFieldLeft(QWidget *field, std::function<void()> check)
{
    new FieldExitFilter(field, std::move(check));
}

void checkNumberField(QLineEdit *field, const char *key, const std::function<void(const QString &)> &report)
{
    const QString name = QLatin1String(key);
    const QString typed = field->text().trimmed();
    const QString corrected = fieldcorrections::corrected(name, typed);
    const QString problem = projectfields::problem(name, corrected);
    if (!problem.isEmpty()) {
        report(problem);
        const projectfields::Field *known = projectfields::field(name);
        field->setText(known ? QLatin1String(known->newProjectValue) : QString());
        keepFocus(field);
        return;
    }
    field->setText(corrected);
    if (corrected != typed)
        keepFocus(field);
}

} // namespace loftwing
