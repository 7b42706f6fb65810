/*
 * Checks typed numbers and runs the drop-down lists that edit values in place. Mouse events in an
 * open list pass through event filters that pair each release with an earlier press, so a stray
 * release changes nothing. The plain list records on closing that it was open, and the caller
 * collects that flag once, before another key press or opening clears it. The check list consumes
 * releases itself, toggles the row in the model and repaints the closed box from the checked rows.
 */
#include "PropertyGridEditors.h"

#include "framework/Numbers.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <utility>

namespace kit::detail {

QValidator::State NumberValidator::validate(QString& input, int&) const
{
    const QString text = input.trimmed();
    if (text.isEmpty() || fw::parseNumber(text))
        return Acceptable;
    // Only characters a number can be typed with; the rest is refused at the key.
    for (QChar c : input) {
        if (!(c.isDigit() || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u' ' || c == u'R' || c == u'$'
              || c == u'%'))
            return Invalid;
    }
    // A line edit keeps Intermediate text but does not accept it on Enter; Invalid would reject
    // the keystroke itself.
    return Intermediate;
}

ChoiceCombo::ChoiceCombo(QWidget* parent) : QComboBox(parent)
{
    // Qt runs the filter installed last first, so this one sees a release before the combo's own
    // filter can pick from it.
    view()->viewport()->installEventFilter(this);
}

void ChoiceCombo::showPopup()
{
    m_picked = false;
    m_pressedInList = false;
    QComboBox::showPopup();
}

// Visibility is read before the base call, which hides the view; a call with the list already
// closed records false.
void ChoiceCombo::hidePopup()
{
    // The list hides before the pick is reported.
    m_picked = view()->isVisible();
    QComboBox::hidePopup();
}

bool ChoiceCombo::takePickedFromList()
{
    const bool picked = m_picked;
    m_picked = false;
    return picked;
}

void ChoiceCombo::keyPressEvent(QKeyEvent* event)
{
    // A key in the closed box must not inherit the flag of an earlier pick.
    m_picked = false;
    QComboBox::keyPressEvent(event);
}

bool ChoiceCombo::isClickInList(QObject* watched, QEvent* event)
{
    if (watched != view()->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: m_pressedInList = true; return false;
    // Clears the press as it reports it, so a second call for the same release returns false.
    case QEvent::MouseButtonRelease: return std::exchange(m_pressedInList, false);
    default: return false;
    }
}

// isClickInList has to stay first in the condition, because it also records the presses.
bool ChoiceCombo::eventFilter(QObject* watched, QEvent* event)
{
    // A release that was not pressed in the list (the one of the opening click) picks nothing.
    if (!isClickInList(watched, event) && watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease)
        return true;
    return QComboBox::eventFilter(watched, event);
}

CheckListCombo::CheckListCombo(QWidget* parent) : ChoiceCombo(parent)
{
    // addCheckItem casts to this model type, so the model must not be replaced by another kind.
    setModel(new QStandardItemModel(this));
    view()->installEventFilter(this);
}

void CheckListCombo::addCheckItem(const QString& text, bool checked)
{
    auto* model = static_cast<QStandardItemModel*>(this->model());
    auto* row = new QStandardItem(text);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    model->appendRow(row);
}

bool CheckListCombo::isChecked(int index) const
{
    // An index out of range yields no data, which reads as unchecked.
    return model()->index(index, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CheckListCombo::setChecked(int index, bool checked)
{
    model()->setData(model()->index(index, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    update();
}

QString CheckListCombo::summary() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) {
        if (isChecked(i))
            texts << itemText(i);
    }
    return texts.join(QStringLiteral(", "));
}

void CheckListCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Shows the summary in place of the current row's text.
    option.currentText = summary();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CheckListCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The row under the release is toggled, even if the press was on another.
        if (isClickInList(watched, event) && index.isValid())
            setChecked(index.row(), !isChecked(index.row()));
        return true; // the list stays open
    }
    if (watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QModelIndex index = view()->currentIndex();
        if (index.isValid())
            setChecked(index.row(), !isChecked(index.row()));
        return true;
    }
    return ChoiceCombo::eventFilter(watched, event);
}

} // namespace kit::detail
