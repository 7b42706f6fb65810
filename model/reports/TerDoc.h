#pragma once
// The rich-text document: every text report of the program. It holds no data of its own; its
// file is its view's text, stored as RTF.

#include "framework/Document.h"

class CTerView;

class CTerDoc : public fw::Document {
    Q_OBJECT
public:
    CTerDoc();

    // The document's first view.
    CTerView* GetTerView() const;

    void Serialize(fw::Archive& ar) override;
};
