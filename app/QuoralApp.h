#pragma once
// The application object: brings the program up (spreadsheet engine, folders, document
// templates, main frame, the property database as first document, tip of the day) and down, and
// owns the application's commands (new database window, new model, open, About, tip of the day,
// print set-up).

#include "framework/Application.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace fw {
class DocTemplate;
}

class SpreadsheetLibrary;

class CMainFrame;

// The program folder, without a trailing separator; both are the same folder (the modelling
// windows read the second).
extern QString g_szProgramFolder;
extern QString g_szProgramFolder2;

// Document templates 2 (rich text), 3 (model) and 4 (worksheet), added at start-up from the
// entries their modules put in the window table; null in a build of the shell without that
// module (its own tests).
extern fw::DocTemplate* g_pTerDocTemplate;
extern fw::DocTemplate* g_pVantroDocTemplate;
extern fw::DocTemplate* g_pXLSDocTemplate;

class DatabaseWait;

class CQuoralApp : public fw::Application {
    Q_OBJECT
public:
    CQuoralApp();
    ~CQuoralApp() override;

    // The running application object, or null when none is a CQuoralApp.
    static CQuoralApp* instance();

    bool InitInstance() override;
    int ExitInstance() override;

    // Routes a path by its extension (case-insensitive): ".vtq" to the model template, ".xls",
    // ".xlsx" and ".ods" to the worksheet template (not added to the recent list), the configured
    // database to the database template, anything else through the conversion of a sibling
    // product's model file. An open path activates its document.
    fw::Document* OpenDocumentFile(const QString& path, bool addToRecent = true) override;

    // The session asks the program to end (SIGTERM): the main window closes as the user would
    // close it, its documents asking to be saved. What stands before it goes first: running work
    // is stopped, the dialogs, boxes and menus left open are cancelled, and the close comes once
    // none waits. A question that comes up on the way (a form asking about its unsaved record)
    // is the user's to answer, and no question offers "Cancelar" meanwhile. A dialog holding what
    // the user typed (fw::SessionEnd) keeps it, saved or asked about, instead of being cancelled. During start-up the
    // request waits until start-up has finished, so no window or document is pulled away from a
    // box that start-up shows.
    void RequestExit();
    // SIGTERM and SIGINT become RequestExit of the application object that runs; a second one
    // while that end is on its way ends the program at once, and so does the first when the
    // interface thread has not taken it up within two seconds (long work holds that thread, or a
    // job goes on after it was asked to stop): what is not saved is lost then, and every file
    // stays whole. Called once, before the QApplication is made.
    static void CatchTerminationSignals();
    bool IsStarted() const { return m_bStarted; }

    // Commands.
    fw::Document* OnFileNew();
    // A new model (the model template's new document and its wizard); null when cancelled.
    fw::Document* OnNovoModelo();
    void OnFileOpen();
    void OnAppAbout();
    void OnTipOfTheDay();

    // The three folders ("Path"/"BD", "Fotos", "Modelos"): defaults under the user's documents
    // folder, created when used; a missing database receives a copy of the shipped one.
    void LerCaminhos();
    void GravarCaminhos();
    // The tip of the day at start, unless the command line turned it off or the user did.
    void ExibirDicaInicial();

    // The open dialog's file types: rows 0 to 5 (".vtq", ".mlk", ".bvr", ".xls", ".xlsx", ".ods"), each
    // a string of newline-separated parts (0 short name, 1 filter caption, 2 pattern, 3
    // description).
    static int FileTypeCount();
    static QString GetFileTypeString(int row, int part);
    // The filter field of the type's string without its leading "*" (".vtq").
    static QString GetFileTypeExt(int row);
    // The row of the n-th type offered for opening (or saving); -1 when none.
    static int FindFileType(int n, bool forOpening);
    // The dialog's filter (Qt's form) of the types offered for opening (or saving).
    static QString BuildFileTypeFilter(bool forOpening);

    // The database shipped with the program: "Dados/QuoralBR.db" beside the program folder.
    static QString ShippedDatabasePath();
    // Copies the shipped database to the path, never over an existing file, and makes the copy
    // writable; false when there is nothing to copy or the copy fails.
    static bool CopyShippedDatabase(const QString& target);

    // The user's thousands and decimal separators ("." and "," when the locale gives none).
    QString m_strThousandSep;
    QString m_strDecimalSep;
    // The property database file, the photo folder and the model folder (both folders end with
    // "/").
    QString m_strDBPath;
    QString m_strFotosPath;
    QString m_strModelosPath;
    // Template 1 (database document, child frame and record list) and template 5 (database
    // document with the duplicates list).
    fw::DocTemplate* m_pDocTemplate = nullptr;
    fw::DocTemplate* m_pDuplicatasTemplate = nullptr;

    // What the command line asked: "--no-splash" turns the splash and the tip of the day off.
    struct CommandLineInfo {
        bool m_bShowSplash = true;
        void ParseCommandLine(const QStringList& arguments);
    };
    CommandLineInfo m_cmdInfo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LoadSpreadsheetEngine();
    void RegisterTemplates();
    fw::Document* OpenByType(const QString& path, bool addToRecent);
    // The close that RequestExit asked for, once nothing stands before it.
    void ExitWhenFree();

    // The spreadsheet engine's library, loaded from the program folder for the whole run.
    std::unique_ptr<SpreadsheetLibrary> m_xlsgen;
    CMainFrame* m_pMainFrame = nullptr;
    bool m_bStarted = false;
    bool m_bExitRequested = false;
    // The main window's close of an exit request runs: its boxes are the user's to answer.
    bool m_bExiting = false;
    // The windows that stood when the exit was requested: cancelled on its way.
    QList<QPointer<QWidget>> m_standing;
    // The interface thread's waits for another user's lock on the database keep the windows alive.
    std::unique_ptr<DatabaseWait> m_esperaBanco;
};
