// The property sheets: a record form's tabs, and the model sheet as a wizard and as a list.
#include "Demos.h"

#include "widgets/DateEdit.h"
#include "widgets/PropertyPage.h"
#include "widgets/PropertySheet.h"
#include "widgets/PropertySheetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// A page of labelled fields.
class FormPage : public kit::PropertyPage {
public:
    FormPage(const QString& caption, int templateId) : kit::PropertyPage(templateId)
    {
        setWindowTitle(caption);
        m_form = new QFormLayout(this);
    }
    FormPage* edit(const QString& label, const QString& text = QString())
    {
        m_form->addRow(label, new QLineEdit(text, this));
        return this;
    }
    FormPage* combo(const QString& label, const QStringList& choices)
    {
        auto* box = new QComboBox(this);
        box->addItems(choices);
        m_form->addRow(label, box);
        return this;
    }
    FormPage* check(const QString& text, bool on = false)
    {
        auto* box = new QCheckBox(text, this);
        box->setChecked(on);
        m_form->addRow(QString(), box);
        return this;
    }
    FormPage* notes(const QString& label)
    {
        m_form->addRow(label, new QPlainTextEdit(this));
        return this;
    }
    FormPage* date(const QString& label)
    {
        m_form->addRow(label, new kit::DateEdit(this));
        return this;
    }

private:
    QFormLayout* m_form;
};

class SheetDemo : public QWidget {
public:
    SheetDemo()
    {
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QHBoxLayout;
        auto* wizard = new QPushButton(QStringLiteral("Novo modelo (assistente)..."), this);
        auto* list = new QPushButton(QStringLiteral("Propriedades do modelo..."), this);
        buttons->addWidget(wizard);
        buttons->addWidget(list);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        layout->addWidget(new QLabel(QStringLiteral("Formulário de registro (abas criadas ao serem exibidas):"), this));

        page(QStringLiteral("&Endereço"), 501)
            ->combo(QStringLiteral("UF"), {QStringLiteral("RJ"), QStringLiteral("SP")})
            ->combo(QStringLiteral("Município"), {QStringLiteral("Rio de Janeiro"), QStringLiteral("Niterói")})
            ->edit(QStringLiteral("Bairro"), QStringLiteral("Copacabana"))
            ->edit(QStringLiteral("Logradouro"), QStringLiteral("Avenida Atlântica"))
            ->edit(QStringLiteral("Número"), QStringLiteral("1702"))
            ->edit(QStringLiteral("CEP"), QStringLiteral("22021-001"));
        page(QStringLiteral("E&vento"), 502)
            ->edit(QStringLiteral("Informante"))
            ->edit(QStringLiteral("Telefone do informante"))
            ->combo(QStringLiteral("Tipo de negócio"), {QStringLiteral("Venda"), QStringLiteral("Aluguel")})
            ->edit(QStringLiteral("Preço total"), QStringLiteral("1.250.000,00"))
            ->date(QStringLiteral("Data do evento"));
        page(QStringLiteral("&Condomínio"), 503)
            ->edit(QStringLiteral("Taxa mensal"), QStringLiteral("1.180,00"))
            ->check(QStringLiteral("Portaria / guarita"), true)
            ->check(QStringLiteral("Piscina"))
            ->check(QStringLiteral("Salão de festas"), true);
        page(QStringLiteral("&Apartamento"), 3501)
            ->edit(QStringLiteral("Área privativa (m²)"), QStringLiteral("92,50"))
            ->edit(QStringLiteral("Quartos"), QStringLiteral("3"))
            ->edit(QStringLiteral("Vagas de garagem"), QStringLiteral("1"));
        page(QStringLiteral("&Vistoria / Fotos / Observações"), 504)->notes(QStringLiteral("Observações"));
        for (auto& p : m_pages)
            m_sheet.AddPage(p.get());
        // About the size of a record form.
        m_sheet.setMaximumSize(760, 440);
        layout->addWidget(&m_sheet, 1);
        layout->addStretch(1);
        m_sheet.Create(this);

        connect(wizard, &QPushButton::clicked, this, [this] { runModelSheet(kit::PropertySheet::Wizard); });
        connect(list, &QPushButton::clicked, this, [this] { runModelSheet(kit::PropertySheet::List); });
    }

private:
    FormPage* page(const QString& caption, int templateId)
    {
        m_pages.push_back(std::make_unique<FormPage>(caption, templateId));
        return m_pages.back().get();
    }

    void runModelSheet(kit::PropertySheet::Look look)
    {
        FormPage modelo(QStringLiteral("Modelo"), 6155);
        modelo.edit(QStringLiteral("Autor do modelo"))
            ->edit(QStringLiteral("Nome de referência do modelo"))
            ->date(QStringLiteral("Data da criação"))
            ->combo(QStringLiteral("Área de concentração:"), {QStringLiteral("Imóveis urbanos"), QStringLiteral("Imóveis rurais")})
            ->combo(QStringLiteral("Tipologia em estudo:"), {QStringLiteral("Apartamentos"), QStringLiteral("Casas")})
            ->notes(QStringLiteral("Descrição do modelo"));
        FormPage nomes(QStringLiteral("Editar Variáveis"), 6153);
        nomes.edit(QStringLiteral("Variável"), QStringLiteral("Área privativa"));
        FormPage tipos(QStringLiteral("Tipo Variáveis"), 6158);
        tipos.combo(QStringLiteral("Tipo"), {QStringLiteral("Quantitativa"), QStringLiteral("Dependente")})
            ->edit(QStringLiteral("Casas Decimais"), QStringLiteral("2"));
        FormPage senha(QStringLiteral("Senhas"), 6157);
        senha.check(QStringLiteral("Modelo protegido por Senha"))->edit(QStringLiteral("Senha"))->edit(QStringLiteral("Redigite"));
        modelo.SetHeaderTitle(QStringLiteral("Identificação do modelo"));
        nomes.SetHeaderTitle(QStringLiteral("Selecione as variáveis que você irá utilizar"));
        tipos.SetHeaderTitle(QStringLiteral("Indique os atributos e as restrições de uso"));
        senha.SetHeaderTitle(QStringLiteral("Indique se deseja utilizar senha para o modelo"));

        kit::PropertySheetDialog sheet(QStringLiteral("Quoral"), look, this);
        for (FormPage* p : {&modelo, &nomes, &tipos, &senha})
            sheet.AddPage(p);
        sheet.EnablePageHeader(56);
        sheet.DoModal();
    }

    std::vector<std::unique_ptr<FormPage>> m_pages;
    kit::PropertySheet m_sheet;
};

} // namespace

static kitgallery::Demo demo(QStringLiteral("Folhas de propriedades"), [] { return new SheetDemo; });
