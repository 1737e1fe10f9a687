/*
 * Limits Qt's global thread pool to one thread, process-wide.
 */
#include "zaru/core/paintthreads.h"

#include <QThreadPool>

void KeepPaintFillsOnOneHelperThread()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}
