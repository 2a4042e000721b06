/*
 * Cuts the name to 15 bytes, since pthread_setname_np rejects longer ones.
 */
#include "thread/threadname.h"

#include <pthread.h>

void nameCurrentThread(const QString &name)
{
    pthread_setname_np(pthread_self(), name.toUtf8().left(15).constData());
}
