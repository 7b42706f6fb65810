/*
 * Reads a spreadsheet catalogue into plain vectors while the object is constructed. The
 * constructor takes a reference on the engine and calls Carregar, which opens the file's bytes
 * through it, then copies sheets 6 onwards as variables and sheets 1 to 5 as code lists. A failed
 * read or open ends the load with the lists empty. The workbook stays open until the destructor
 * releases it, ahead of the engine.
 */
#include "ListaVariaveis.h"

#include "ArquivoBytes.h"
#include "TextoUtf8.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <algorithm>

CListaVariaveis::CListaVariaveis(const std::filesystem::path& path, ISpreadsheetEngine* engine) : Engine(engine)
{
    if (Engine)
        Engine->AddRef();
    Carregar(path);
}

CListaVariaveis::~CListaVariaveis()
{
    if (Workbook)
        Workbook->Release();
    if (Engine)
        Engine->Release();
}

void CListaVariaveis::Carregar(const std::filesystem::path& path)
{
    std::vector<unsigned char> bytes;
    if (!LerArquivoBytes(path, bytes, Erro))
        return;
    if (bytes.empty() || !Engine)
        return;
    const SpreadsheetStatus status = Engine->TryOpenFromBytes(bytes.data(), bytes.size(), &Workbook);
    if (status != SpreadsheetStatus::Ok) {
        // A failed open may still hand back a workbook; clearing the pointer keeps the destructor
        // from releasing it twice.
        if (Workbook)
            Workbook->Release();
        Workbook = nullptr;
        // A reader that could not run, or a catalogue saved under a password, leaves the windows
        // without areas and typologies: said why.
        if (status != SpreadsheetStatus::FormatError)
            Erro = L"O catálogo de variáveis (ListaVar.dat) não pôde ser lido: " + CausaFalhaMotor(Engine->LastError());
        return;
    }
    try {
        const int n = Workbook->WorksheetCount();
        auto ultima = [](SpreadsheetWorksheetPtr& s) { return s->Dimensions()->LastRow(); };

        size_t total = 0;
        for (int k = 6; k <= n; ++k) {
            SpreadsheetWorksheetPtr s = Workbook->Worksheet(k);
            // Data starts at row 2, so a sheet ending at row 40 adds 39; the max keeps an empty
            // sheet from becoming a huge size_t.
            total += static_cast<size_t>(std::max(0, ultima(s) - 1));
        }
        Variaveis.reserve(total);
        NomesFolhas.reserve(n > 5 ? n - 5 : 0);
        for (int k = 6; k <= n; ++k) {
            SpreadsheetWorksheetPtr s = Workbook->Worksheet(k);
            NomesFolhas.push_back(DeUtf8(s->Name()));
            const int last = ultima(s);
            for (int r = 2; r <= last; ++r) {
                CEntradaVariavel v;
                v.Nome = DeUtf8(s->GetText(r, 1));
                v.Descricao = DeUtf8(s->GetText(r, 2));
                // The pointers follow columns C to I: c = 0 reads column 3 into Tipo, c = 6 reads
                // column 9 into LarguraColuna.
                int* attrs[] = {&v.Tipo, &v.Classificacao, &v.Decimais, &v.Reserva,
                                &v.Continua, &v.Tipologia, &v.LarguraColuna};
                for (int c = 0; c < 7; ++c)
                    *attrs[c] = s->GetInteger(r, 3 + c, 0);
                v.Folha = k - 5;
                Variaveis.push_back(std::move(v));
            }
        }
        std::vector<CEntradaLista>* listas[] = {&Areas, &Lista2, &Lista3, &Lista4, &Tipologias};
        for (int k = 1; k <= 5; ++k) {
            SpreadsheetWorksheetPtr s = Workbook->Worksheet(k);  // a missing sheet throws
            const int last = ultima(s);
            std::vector<CEntradaLista>& lista = *listas[k - 1];
            lista.reserve(static_cast<size_t>(std::max(0, last - 2)));
            for (int r = 3; r <= last; ++r)
                lista.push_back({DeUtf8(s->GetText(r, 2)), s->GetInteger(r, 1, 0), k == 5 ? s->GetInteger(r, 3, 0) : 0});
        }
        // Equal names keep their sheet order. Wide characters compare by value, so accented
        // capitals sort after Z.
        std::stable_sort(Tipologias.begin(), Tipologias.end(),
                         [](const CEntradaLista& a, const CEntradaLista& b) { return a.Nome < b.Nome; });
    } catch (const std::exception&) {
        Erro = L"some error has occured. Make sure to review your code";
    }
}
