// The modelling parts' messages share one string table: no part may take another's id.
#include "model/analysis/RegisterAnalysis.h"
#include "model/data/RegisterModelData.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/views/RegisterResultViews.h"

#include "framework/StringTable.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(ModelViewsTextos, ModellingPartsKeepTheirMessagesApart)
{
    RegisterModelDocument();
    RegisterModelData();
    RegisterAnalysis();
    RegisterResultViews();
    // Registering again changes nothing.
    RegisterModelData();
    RegisterAnalysis();
    QStringList ids;
    for (int id : fw::ReplacedStrings())
        ids << QString::number(id) + QStringLiteral(": ") + fw::LoadString(id);
    EXPECT_TRUE(ids.isEmpty()) << ids.join(QLatin1Char('\n')).toStdString();
}
