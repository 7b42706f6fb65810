/*
 * Asks for two folders and turns the answer into a database file and a photo folder that exist on
 * disk. OnInitDialog keeps the folders it was given; OnOK reads the edits, compares them with
 * those, creates what is absent and ends the dialog with the final paths. A refusal returns before
 * EndDialog, so the user stays and can correct the entry, while a folder created by then remains.
 * The helpers decide whether two names mean one folder and whether a database already uses a
 * folder's photos.
 */
#include "FoldersDlg.h"

#include "QuoralApp.h"
#include "QuoralDoc.h"

#include "platform/database/Connection.h"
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

// Lets a file name be appended directly. cleanPath drops a trailing separator except at a root, so
// "/dados" gains one and "/" is left alone.
QString withSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Whether two folder names name one folder (a link or "..", a trailing separator or none).
bool sameFolder(const QString& a, const QString& b)
{
    const auto real = [](const QString& f) {
        // canonicalFilePath resolves links and ".." but is empty for a path that does not exist; a
        // folder still to be created is compared by its cleaned absolute name.
        const QString canonical = QFileInfo(f).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(QDir(f).absolutePath()) : canonical;
    };
    return real(a) == real(b);
}

// Whether the database file names a photo the folder holds: the folder already serves that
// database (shared by an earlier answer), and a folder offered now would hide its photos.
bool namesPhotoIn(const QString& database, const QString& folder)
{
    if (!QFileInfo::exists(database))
        return false;
    try {
        sql::Connection conn;
        conn.Open(ConnectionStringFor(database, false));
        // One photo found is enough for the answer, so the limit keeps the check short on a large
        // database.
        sql::Statement st = conn.prepare(
            QStringLiteral("SELECT Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc FROM TabAux_Vistoria "
                           "WHERE COALESCE(Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc, '') <> '' LIMIT 50"));
        const QDir pasta(folder);
        // The folder part of the stored path is ignored: a row holding "/antiga/12.jpg" matches if
        // this folder has a "12.jpg".
        while (st.step())
            for (int c = 0; c < 4; ++c)
                if (!st.isNull(c) && !st.value(c).toString().isEmpty()
                    && QFileInfo::exists(pasta.filePath(QFileInfo(st.value(c).toString()).fileName())))
                    return true;
    } catch (const std::exception&) {
    }
    // An exception caught above also ends here: without proof that the folder is in use, OnOK asks
    // the user.
    return false;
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
    // Kept before the user edits, for OnOK to see whether the database folder moved while the
    // photo folder stayed. Trimmed like the new values, so stray spaces are no change.
    m_dadosAntes = m_strDados.trimmed();
    m_fotosAntes = m_strFotos.trimmed();
    fw::Dialog::OnInitDialog();
    if (auto* b = item<kit::IconButton>(fw::IDOK))
        b->SetIcon(IDI_APLICAR, true);
    if (auto* b = item<kit::IconButton>(fw::IDCANCEL))
        b->SetIcon(IDI_FECHAR, true);
    if (QWidget* first = GetDlgItem(IDC_DADOS))
        first->setFocus();
    return true;
}

// Serves both directions: UpdateData(true) copies the edits to the members, UpdateData(false) the
// members to the edits.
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
    QString fotosFolder = withSeparator(QDir::cleanPath(fotos));
    // One level is made: a folder whose parent is missing is refused, so a mistyped parent is not
    // made as a chain of new folders.
    const auto makeFolder = [](const QString& folder) { return QFileInfo(folder).isDir() || QDir().mkdir(folder); };
    // Made before the photo folder: the suggested "Fotos" lies inside it, and creating one level
    // needs the parent to exist.
    if (!makeFolder(dadosFolder)) {
        fw::AfxMessageBox(QStringLiteral("Não foi possível criar a pasta de dados especificada!"),
                          fw::MB_ICONEXCLAMATION);
        return;
    }
    // A photo folder serves one database: two would give photos of their records the same names.
    if (!m_dadosAntes.isEmpty() && !m_fotosAntes.isEmpty() && !sameFolder(dadosFolder, m_dadosAntes)
        && sameFolder(fotosFolder, m_fotosAntes)) {
        // For example, moving the database from /a to /b while the photos stay in /a/Fotos
        // suggests /b/Fotos.
        const QString aoLado = dadosFolder + QStringLiteral("Fotos/");
        // No question if the photo folder already is the suggested one, or if the database found
        // in the new folder names photos kept there.
        if (!sameFolder(aoLado, fotosFolder) && !namesPhotoIn(dadosFolder + kDatabaseName, fotosFolder)) {
            const QString texto =
                QStringLiteral("A pasta de fotos \"%1\" guarda as fotos do banco de dados \"%2\". Dois bancos de dados "
                               "numa mesma pasta de fotos misturam as fotos de seus registros.\n\nUsar a pasta de fotos "
                               "\"%3\", ao lado do novo banco de dados?")
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(fotosFolder)),
                         QDir::toNativeSeparators(QDir(m_dadosAntes).filePath(kDatabaseName)),
                         QDir::toNativeSeparators(QDir::cleanPath(aoLado)));
            switch (fw::AfxMessageBox(texto, fw::MB_YESNOCANCEL | fw::MB_ICONQUESTION)) {
            case fw::IDYES:
                fotosFolder = aoLado;
                // The edit shows it, should a later step keep the user in the dialog.
                m_strFotos = QDir::cleanPath(aoLado);
                UpdateData(false);
                break;
            case fw::IDNO:
                break;
            // Neither yes nor no: back to the dialog for another try.
            default:
                return;
            }
        }
    }
    // Comes after the question, so the folder finally chosen is the one created.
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
    // From here m_strDados names a file, no longer a folder, so the caller must refill it before
    // running the same object again.
    m_strDados = database;
    m_strFotos = fotosFolder;
    EndDialog(fw::IDOK);
}
