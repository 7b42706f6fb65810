#pragma once
// The frame of rich-text reports: always shown maximised.

#include "framework/ChildFrame.h"

class CDocChildFrame : public fw::ChildFrame {
    Q_OBJECT
public:
    explicit CDocChildFrame(QWidget* parent = nullptr);
    void ActivateFrame() override;
};
