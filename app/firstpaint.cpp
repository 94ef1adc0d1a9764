// SPDX-License-Identifier: MIT
#include "firstpaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Sees the application's first Expose and runs its action from a zero
// timer, once that Expose's handling, the paint, is done.
class FirstExposeWatch : public QObject
{
public:
    FirstExposeWatch(QObject *context, std::function<void()> action)
        : QObject(context)
        , action(std::move(action))
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, parent(), action);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action;
};

} // namespace

void runOncePainted(QObject *context, std::function<void()> action)
{
    qApp->installEventFilter(new FirstExposeWatch(context, std::move(action)));
}
