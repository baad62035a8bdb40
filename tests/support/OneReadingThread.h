#pragma once
// OneReadingThread: the XML reader's work done by the calling thread alone for the scope of a
// test (QZ_XML_READ_THREADS=1), as on a machine of one core, whatever this machine has.

#include <QByteArray>
#include <QtGlobal>

namespace qztest {

class OneReadingThread {
public:
    OneReadingThread() { qputenv("QZ_XML_READ_THREADS", "1"); }
    ~OneReadingThread() { qunsetenv("QZ_XML_READ_THREADS"); }
    OneReadingThread(const OneReadingThread&) = delete;
    OneReadingThread& operator=(const OneReadingThread&) = delete;
};

} // namespace qztest
