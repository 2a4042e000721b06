#include "widget/formslots.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QObject>

#include <algorithm>

namespace {

// The signal of `object` the slot's signal part stands for, as a method
// index; -1 when there is none.
int matchingSignal(const QObject *object, const char *slot, const char *signal)
{
    const QMetaObject *meta = object->metaObject();
    const int exact = meta->indexOfSignal(signal);
    if (exact >= 0 && meta->method(exact).methodType() == QMetaMethod::Signal)
        return exact;
    // Any signal of that name whose parameters begin with the slot's.
    const int prefix = int(qstrlen(signal)) - 1;   // without the closing ')'
    int found = -1;
    QList<QByteArray> compatible;
    for (int m = 0; m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        if (method.methodType() != QMetaMethod::Signal || qstrncmp(method.methodSignature().constData(), signal, prefix))
            continue;
        if (found < 0)
            found = m;
        compatible << method.methodSignature();
    }
    if (compatible.size() > 1)
        QMessageLogger().warning() << "QMetaObject::connectSlotsByName: Connecting slot" << slot
                                   << "with the first of the following compatible signals:" << compatible;
    return found;
}

} // namespace

void FormSlots::connectByName(QObject *owner)
{
    QList<QObject *> objects = owner->findChildren<QObject *>(QString());
    objects << owner;
    // Every named object once, by name, with its place in the list.
    QHash<QByteArray, QList<int>> byName;
    for (int k = 0; k < objects.size(); ++k) {
        const QByteArray name = objects.at(k)->objectName().toLatin1();
        if (!name.isEmpty())
            byName[name].append(k);
    }

    const QMetaObject *meta = owner->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QByteArray signature = meta->method(i).methodSignature();
        const char *slot = signature.constData();
        if (qstrncmp(slot, "on_", 3) != 0)
            continue;
        // Every object whose name, followed by '_', begins the rest of the slot's name.
        QList<int> candidates;
        for (const char *p = slot + 3; *p && *p != '('; ++p) {
            if (*p == '_' && p > slot + 3)
                candidates += byName.value(QByteArray(slot + 3, int(p - slot - 3)));
        }
        std::sort(candidates.begin(), candidates.end());
        bool connected = false;
        for (int k : qAsConst(candidates)) {
            QObject *object = objects.at(k);
            const char *signal = slot + 3 + object->objectName().toLatin1().size() + 1;
            const int signalIndex = matchingSignal(object, slot, signal);
            if (signalIndex >= 0 && QMetaObject::connect(object, signalIndex, owner, i)) {
                connected = true;
                break;
            }
        }
        if (connected) {
            // The overloads a default argument made go with it.
            while (i + 1 < meta->methodCount() && (meta->method(i + 1).attributes() & QMetaMethod::Cloned))
                ++i;
        } else if (!(meta->method(i).attributes() & QMetaMethod::Cloned)) {
            const int paren = signature.indexOf('(');
            if (signature.lastIndexOf('_', paren - 1) > 3)
                QMessageLogger().warning("QMetaObject::connectSlotsByName: No matching signal for %s", slot);
        }
    }
}
