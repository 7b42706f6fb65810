#include "FoldersDlg.h"

#include "QuoralApp.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "widgets/BrowseEdit.h"
#include "widgets/IconButton.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int IDI_APLICAR = 6007;
constexpr int IDI_FECHAR = 310;
const QString kDatabaseName = QStringLiteral("QuoralBR.db");

kit::BrowseEdit* folderEdit(int id)
{
    auto* edit = new kit::BrowseEdit;
    edit->SetBrowseStyle(kit::BrowseEdit::Folder);
    fw::Dialog::setControlId(edit, id);
    edit->setMinimumWidth(440);
    return edit;
}

QString withSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

CFoldersDlg::CFoldersDlg(QWidget* parent) : fw::Dialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Selecione as pastas para o Banco de Dados e Fotos Digitais"));

    auto* dados = folderEdit(IDC_DADOS);
    auto* dadosLabel = new QLabel(QStringLiteral("Indique a pasta onde será armazenado o &Banco de Dados"));
    dadosLabel->setBuddy(dados);
    auto* fotos = folderEdit(IDC_FOTOS);
    auto* fotosLabel = new QLabel(QStringLiteral("Indique a pasta onde serão arrmazenadas as &Fotos Digitais"));
    fotosLabel->setBuddy(fotos);

    auto* aplicar = new kit::IconButton(QStringLiteral("&Aplicar"));
    setControlId(aplicar, fw::IDOK);
    aplicar->setDefault(true);
    auto* fechar = new kit::IconButton(QStringLiteral("Fe&char"));
    setControlId(fechar, fw::IDCANCEL);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(aplicar);
    buttons->addWidget(fechar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(dadosLabel);
    layout->addWidget(dados);
    layout->addSpacing(8);
    layout->addWidget(fotosLabel);
    layout->addWidget(fotos);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setTabOrder(dados, fotos);
    setTabOrder(fotos, aplicar);
    setTabOrder(aplicar, fechar);
}

bool CFoldersDlg::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    if (auto* b = item<kit::IconButton>(fw::IDOK))
        b->SetIcon(IDI_APLICAR, true);
    if (auto* b = item<kit::IconButton>(fw::IDCANCEL))
        b->SetIcon(IDI_FECHAR, true);
    if (QWidget* first = GetDlgItem(IDC_DADOS))
        first->setFocus();
    return true;
}

void CFoldersDlg::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_DADOS, m_strDados);
    fw::DDX_Text(dx, IDC_FOTOS, m_strFotos);
}

void CFoldersDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const QString dados = m_strDados.trimmed();
    const QString fotos = m_strFotos.trimmed();
    if (dados.isEmpty() || fotos.isEmpty()) {
        fw::AfxMessageBox(QStringLiteral("Nome de pastas inválidas!"), fw::MB_ICONEXCLAMATION);
        return;
    }
    const QString dadosFolder = withSeparator(QDir::cleanPath(dados));
    const QString fotosFolder = withSeparator(QDir::cleanPath(fotos));
    // One level is made: a folder whose parent is missing is refused, so a mistyped parent is not
    // made as a chain of new folders.
    const auto makeFolder = [](const QString& folder) { return QFileInfo(folder).isDir() || QDir().mkdir(folder); };
    if (!makeFolder(dadosFolder)) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível criar a pasta de dados especificada!"),
                          fw::MB_ICONEXCLAMATION);
        return;
    }
    if (!makeFolder(fotosFolder)) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível criar a pasta de fotos especificada!"),
                          fw::MB_ICONEXCLAMATION);
        return;
    }
    // An existing database in the folder is used as it is.
    const QString database = dadosFolder + kDatabaseName;
    if (!QFileInfo::exists(database) && !CQuoralApp::CopyShippedDatabase(database)) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível criar o banco de dados na pasta especificada!"),
                          fw::MB_ICONEXCLAMATION);
        return;
    }
    m_strDados = database;
    m_strFotos = fotosFolder;
    EndDialog(fw::IDOK);
}
