#pragma once
// Moving between the panes of a frame with F6 and Shift+F6 (the commands ID_NEXT_PANE and
// ID_PREV_PANE). The panes of a frame, in order: the panes of its splitters (a nested splitter's
// panes in its place), then its docked panes in the order they were created, then an
// auto-hidden pane while it is slid out. Hidden panes and panes that hold nothing that takes
// the focus are passed over.

#include "framework/Ids.h"

#include <vector>

class QWidget;

namespace fw {
class CommandTarget;
}

namespace kit {

std::vector<QWidget*> framePanes(QWidget* root);

// The widget that takes the focus when the pane is activated (the pane itself, its focus
// proxy, or the first control inside it that takes the focus by Tab); null when none.
QWidget* paneFocusTarget(QWidget* pane);

// Gives the pane the focus; a view in it becomes its frame's active view.
bool activatePane(QWidget* pane);

// Moves the focus to the next (or previous) pane of the frame, wrapping around; from outside
// every pane it goes to the first (or last). False when the frame has no pane to go to.
bool ActivateNextPane(QWidget* root, bool previous = false);

// Handles ID_NEXT_PANE and ID_PREV_PANE on the target (the frame) for the panes under root;
// both are enabled while root exists.
void bindPaneCommands(fw::CommandTarget* target, QWidget* root);

} // namespace kit
