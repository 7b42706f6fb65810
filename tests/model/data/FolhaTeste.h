#pragma once
// What a user does on the model property sheet's pages, for the tests that drive it: a choice from
// a property's drop-down, an entry of the names list renamed in place.

#include "model/data/PropNomeVariaveis.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace folhateste {

inline void escolher(kit::PropertyGrid* grade, kit::PropertyGridItem* item, const QString& texto)
{
    item->StartEdit();
    auto* combo = qobject_cast<QComboBox*>(grade->treeView()->indexWidget(grade->indexOf(item, 1)));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(texto));
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline void renomear(CPropNomeVariaveis* pagina, int entrada, const QString& nome)
{
    CCustomEditListBox* lista = pagina->GetLista();
    lista->EditItem(entrada);
    // The editor just opened: the last one made (a closed one may wait for its deletion).
    const QList<QLineEdit*> editores = lista->listWidget()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editores.isEmpty());
    QLineEdit* editor = editores.last();
    editor->setText(nome);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace folhateste
