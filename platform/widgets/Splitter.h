#pragma once
// A static splitter of one row by n columns or n rows by one column. Panes are addressed by
// (row, column); each row or column has an ideal size and a minimum: the panes before the last
// visible one get their ideal size and the last takes the rest, also when the window grows or
// shrinks. Dragging a bar makes the new sizes the ideal ones. Splitters nest: a pane may be a
// splitter itself.

#include <QSplitter>

#include <vector>

namespace kit {

// Splitter styles; 14 is the three together.
enum SplitterStyle {
    SplitterNoFullDrag = 0x02, // the panes follow the bar only when it is released
    SplitterNoBorder = 0x04,   // no frame around the panes
    SplitterNoSize = 0x08      // the bars do not move
};

class SplitterWnd : public QSplitter {
    Q_OBJECT
public:
    // One of rows and cols must be 1; the panes start empty.
    SplitterWnd(int rows, int cols, QWidget* parent = nullptr);
    ~SplitterWnd() override;

    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }

    // Puts the widget in the pane (replacing what was there, which is deleted) with the ideal
    // size along the splitter (width of a column, height of a row); an invalid or empty size
    // keeps the pane's ideal size.
    void SetPane(int row, int col, QWidget* widget, QSize ideal = QSize());
    QWidget* GetPane(int row, int col) const;
    // The (row, column) of a pane, or of the pane that contains the widget; false when none does.
    bool paneOf(const QWidget* widget, int* row, int* col) const;

    void SetRowInfo(int row, int ideal, int min);
    void SetColumnInfo(int col, int ideal, int min);
    void GetRowInfo(int row, int& ideal, int& min) const;
    void GetColumnInfo(int col, int& ideal, int& min) const;

    // Hiding a row or column gives its room to the others; showing it again brings it back
    // with its ideal size.
    void HideColumn(int col);
    void ShowColumn(int col);
    void HideRow(int row);
    void ShowRow(int row);
    bool isPaneHidden(int row, int col) const;

    // Lays the panes out again from their ideal sizes.
    void RecalcLayout();

    void SetSplitterStyle(int style);
    int GetSplitterStyle() const { return m_style; }

    // Gives the pane the focus; a view in it becomes its frame's active view.
    void SetActivePane(int row, int col);
    // The pane that holds the focus, or null.
    QWidget* GetActivePane(int* row = nullptr, int* col = nullptr) const;

private:
    int index(int row, int col) const;
    void hidePane(int index, bool hide);
    void applyStretch();
    void applyIdeals();
    void applyStyle();

    struct Info {
        int ideal = 0;
        int min = 0;
    };
    int m_rows;
    int m_cols;
    int m_style = 0;
    std::vector<Info> m_info;
};

// The splitter the database frame nests, by the name the frame uses for its data column.
using SplitterWndEx = SplitterWnd;

} // namespace kit
