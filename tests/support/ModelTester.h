#pragma once
// Every item model of the kit runs under QAbstractItemModelTester: attach it to the model (and
// to each proxy) before filling, then add, sort, filter and clear. A broken invariant ends the
// test program with the tester's message (fatal mode), so no fault goes unnoticed.

#include <QAbstractItemModelTester>

#include <memory>

namespace quoraltest {

inline std::unique_ptr<QAbstractItemModelTester> attachModelTester(QAbstractItemModel* model)
{
    return std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

} // namespace quoraltest
