// Waiting in a test for what the program does on later turns of its event loop.
#pragma once

#include "Prazo.h"

#include <QTest>

namespace quoraltest {

// Runs the event loop until `cond` holds, for limite(nominalMs) at most (a hang's bound, see
// Prazo.h); whether it holds. The caller asserts it: QTest's QTRY macros tell their failure to
// QTest's own log and leave the test function, which a Google Test run counts as a pass.
template <class Cond>
bool ateQue(Cond cond, int nominalMs = 5000)
{
    return QTest::qWaitFor(cond, limiteMs(nominalMs));
}

} // namespace quoraltest
