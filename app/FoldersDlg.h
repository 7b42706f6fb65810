#pragma once
// The folders of the property database and of the photos. The caller fills m_strDados and
// m_strFotos (folders) before the run; after OK, m_strDados is the database file's full path and
// m_strFotos the photo folder, both folders ending with "/". A folder without a database gets a
// copy of the shipped one (never over an existing file). When the database changes and the photo
// folder stays the one of the database before, the dialog says so and offers the folder "Fotos"
// beside the new database: a photo folder serves one database.

#include "framework/Dialog.h"

class CFoldersDlg : public fw::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 359;
    static constexpr int IDC_DADOS = 1365;
    static constexpr int IDC_FOTOS = 1022;

    explicit CFoldersDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;

    QString m_strDados;
    QString m_strFotos;

private:
    // The folders as the caller gave them: the database's and the photos' before this run.
    QString m_dadosAntes, m_fotosAntes;
};
