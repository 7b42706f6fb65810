// The shell's and the modelling parts' texts share one string table: no part may give an id
// another text.
#include "DatabaseStrings.h"
#include "ShellStrings.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/data/RegisterModelData.h"
#include "model/doc/RegisterModelDocument.h"
#include "model/views/RegisterResultViews.h"

#include "framework/StringTable.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(ModelViewsTextos, ModellingPartsKeepTheirMessagesApart)
{
    RegisterShellStrings();
    RegisterDatabaseStrings();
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
