/*
 * Feeds the report window's texts into the shared string table, then registers with the shell a
 * factory for the report's document template. The two steps are linked: the factory reads the
 * template's descriptive string back from the table, under the number it was added with. The
 * template receives three small factories of its own, for the document, the frame and the view,
 * and none of them is run directly here.
 */
#include "RichTextReports.h"

#include "DocChildFrame.h"
#include "ShellWindows.h"
#include "TerDoc.h"
#include "TerView.h"

#include "framework/DocTemplate.h"
#include "framework/StringTable.h"

#include <memory>

namespace {

// This number is the key of the string, the argument of LoadString and the template's own
// identifier, so all three uses must stay on the same value.
constexpr int IDR_TERTYPE = 6071;

void registerStrings()
{
    // The first entry packs seven fields separated by newlines, the first of them empty, with the
    // file filter fourth and the extension fifth. They are told apart by position alone, so adding
    // or dropping a newline shifts every field behind it.
    fw::AddStrings({
        {IDR_TERTYPE, "\nRelatório\nRelatório\nFormato Rich Texto (*.rtf)\n.rtf\nQuoral.Relatorio\nRelatório"},
        {6348, "Não foi possível criar o relatório !"},
        {6001, "Nível de Confiança"},
        {6002, "Estimativa pela"},
        // The grading table of NBR 14653-2.
        {6031, "Caracterização do imóvel avaliando"},
        {6032, "Quantidade mínima de dados de mercado, efetivamente utilizados"},
        {6033, "Identificação dos dados de mercado"},
        {6034, "Extrapolação"},
        {6035, "Nível de significância (somatório do valor das duas caudas) máximo para a rejeição da hipótese nula de "
               "cada regressor (teste bicaudal)"},
        {6036, "Nível de significância máximo admitido para a rejeição da hipótese nula do modelo através do teste F de "
               "Snedecor"},
        {6037, "Completa quanto a todas as variáveis analisadas"},
        {6038, "Completa quanto às variáveis utilizadas no modelo"},
        {6039, "Adoção de situação paradigma"},
        {6040, "6 (k+1), onde k é o número de variáveis  independentes"},
        {6041, "4 (k+1), onde k é o número de variáveis  independentes"},
        {6042, "3 (k+1), onde k é o número de variáveis  independentes"},
        {6043, "Apresentação de informações relativas a todos os dados e variáveis analisados na modelagem, com foto e "
               "características conferidas pelo autor do laudo"},
        {6044, "Apresentação de informações relativas a todos os dados e variáveis analisados na modelagem"},
        {6045, "Apresentação de informações relativas aos dados e variáveis efetivamente utilizados no modelo"},
        {6046, "Não admitida"},
        {6047, "Admitida para apenas uma variável, desde que: a) as medidas das características do imóvel avaliando não "
               "sejam superiores a 100% do limite amostral superior, nem inferiores à metade do limite amostral "
               "inferior, b) o valor estimado não ultrapasse 15% do valor calculado no limite da fronteira amostral, "
               "para a referida variável"},
        {6048, "Admitida, desde que: a) as medidas das características do imóvel avaliando não sejam superiores a 100 % "
               "do limite amostral superior, nem inferiores à metade do limite amostral inferior; b) o valor estimado "
               "não ultrapasse 20 % do valor calculado no limite da fronteira amostral, para as referidas variáveis, de "
               "per si e simultaneamente, e em módulo"},
        {6049, "10%"},
        {6050, "20%"},
        {6051, "30%"},
        {6052, "1%"},
        {6053, "2%"},
        {6054, "5%"},
    });
}

} // namespace

void RegisterRichTextReports()
{
    // Must come first: the factory below loads IDR_TERTYPE, and finds its text only once the
    // strings are in the table.
    registerStrings();
    // The lambda captures nothing, so it can run at any time after this function has returned.
    shell::windows().Register(shell::TemplateTexto, [] {
        return std::make_unique<fw::DocTemplate>(
            IDR_TERTYPE, fw::LoadString(IDR_TERTYPE), [] { return new CTerDoc; }, [] { return new CDocChildFrame; },
            [](fw::Document* doc) -> fw::View* { return new CTerView(doc); });
    });
}
