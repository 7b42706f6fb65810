/*
 * Gives each test its own database in a temporary directory, so inserts and updates never touch
 * the shipped file. SetUp copies that file, opens conn on the copy, and adds the company, the
 * professionals and the photos that later rows refer to. AddRecord then writes one property
 * through conn and returns its Id. Tests pass that Id, connectionString() and the photo folder to
 * the print job, which reads the rows back.
 */
#pragma once
// A copy of the shipped database with property records and their valuation-report, address
// and inspection rows, and a photo folder with generated photos.

#include "platform/database/Connection.h"
#include "platform/database/Error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest builds a new object for each test, so rows changed by one test are never seen by
// another.
class LaudoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("QuoralBR.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), m_path));
        // QFile::copy carries over the source's permissions; a read-only source would otherwise
        // make the inserts below fail.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_photos = m_dir.filePath(QStringLiteral("Fotos"));
        QDir().mkpath(m_photos);
        conn.Open(connectionString());
        conn.execute(QStringLiteral("INSERT INTO TabAux_Empresas (Id, CNPJ, Razao_Social) VALUES (7, '12345678000199', "
                                    "'Avaliações Planalto Ltda')"));
        // Ids 3 and 4 are the values AddRecord stores in Nome_RT and Nome_RL, and the print tests
        // compare the printed names with these rows.
        conn.execute(QStringLiteral("INSERT INTO TabAux_Profissionais (Id, Id_CNPJ, CPF, Nome, CREA, Categoria) VALUES "
                                    "(3, 7, '11122233344', 'Ana Souza', 'CREA-DF 1234', 2), "
                                    "(4, 7, '55566677788', 'Bruno Lima', 'CREA-DF 999', 1)"));
        // The names foto1.jpg to foto3.jpg must match those AddRecord puts in TabAux_Vistoria.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(Photo(i).save(QDir(m_photos).filePath(QStringLiteral("foto%1.jpg").arg(i))));
    }

    QString connectionString() const
    {
        return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + m_path + QStringLiteral(";Uid=;Pwd=;");
    }

    // The index shifts colour and position so the photos differ: photo 1 has sky red 140 and walls
    // from x = 180, photo 3 has 200 and 220. An index above 4 would push the red past 255.
    static QImage Photo(int i)
    {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter p(&image);
        // A new QImage holds uninitialised pixels, so this first fill covers the whole area.
        p.fillRect(image.rect(), QColor(110 + 30 * i, 160, 210));
        p.fillRect(QRect(0, 330, 640, 150), QColor(80, 140, 70));
        p.setBrush(QColor(190, 90, 60));
        p.drawRect(160 + 20 * i, 170, 260, 170);
        p.setBrush(QColor(120, 60, 40));
        p.drawPolygon(QPolygon({QPoint(140 + 20 * i, 170), QPoint(290 + 20 * i, 80), QPoint(440 + 20 * i, 170)}));
        return image;
    }

    // A record of type `tp` with filled report, address and inspection rows; returns its Id.
    int AddRecord(int tp)
    {
        // One counter serves every type, and the same number becomes the Id in all four tables;
        // the first call gives 1.
        const int n = ++m_records;
        conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (Id, UF, Municipio, Bairro, Logradouro_Tipo, "
                                    "Logradouro_Tratamento, Logradouro_Nome, Numero, CEP, Complemento) "
                                    "VALUES (?, 7, 1, 1, 1, 1, 1, '123', '70000-000', 'Bloco B, apto 402')"),
                     {n});
        conn.execute(QStringLiteral("INSERT INTO TabAux_Vistoria (Id, Foto1_Loc, Foto2_Loc, Foto3_Loc, Foto4_Loc) "
                                    "VALUES (?, 'foto1.jpg', 'foto2.jpg', 'foto3.jpg', NULL)"),
                     {n});
        // Columns and values pair up by position, so both lists must change together. Only the Id
        // is bound.
        conn.execute(
            QStringLiteral(
                "INSERT INTO TabAux_Laudo_Avaliacao (Id, Solicitante, Ordem_Servico, Sequencial, Num_Processo, Produto, "
                "Fonte, Linha, Nome_Interessado, CPF_Interessado, Uso_Residencial_Multifamiliar, Infra_Agua, Infra_Esgoto, "
                "Forma, Cota_Greide, Inclinacao, Situacao, Superficie, Area_Terreno, Frente, Fracao_Ideal, Tipo, Uso, "
                "Fechamento_Paredes, Area_Privativa_Unidade, Area_Total_Geral, Valor_Avaliacao, Terreno_Area, "
                "Terreno_Valor_M2, Edificacao_Area, Edificacao_Valor_M2, Benfeitorias_Areas, Benfeitorias_Valor_M2, "
                "Grau_Fundamentacao, Grau_Precisao, Metodologia, Desempenho_Mercado, Absorcao_Mercado, Numero_Ofertas, "
                "Nivel_Demanda, P_Estabilidade, P_Vicios, P_Habitabilidade, P_Valorizantes_Desvalorizantes, P_Garantia, "
                "Documentacao_Correta, Matricula_RGI, Oficio, Comarca, Local_Avaliacao, Data_Avaliacao, Nome_RT, Nome_RL) "
                "VALUES (?, 'Banco do Brasil', 'OS-2026/117', 42, '0001234-56', 2, 1, 99, 'Maria da Silva', "
                "'98765432100', -1, -1, -1, 1, 1, 1, 1, 1, 250, 10, 0.0625, 1, 1, 1, 82.5, 97.25, 250000.5, 250, 100, "
                "80, 1500, 0, 0, 2, 2, 1, 1, 1, 1, 1, 0, NULL, -1, 2, -1, -1, '45.678', '2º Ofício', 'Brasília', "
                "'Brasília', '2026-03-05 00:00:00', 3, 4)"),
            {n});
        // A table name cannot be a bound parameter, so it is formatted in from the fixed list in
        // Tabela.
        conn.execute(QStringLiteral("INSERT INTO %1 (Id, Id_Endereco, Id_Vistoria, Id_Laudo) VALUES (?, ?, ?, ?)")
                         .arg(Tabela(tp)),
                     {n, n, n, n});
        // The columns that only some types have.
        const char* const extras[] = {"Qtd_Vagas_Cobertas_Livres_Un = 2", "Qtd_Vagas_Cobertas_Presas_Un = 1",
                                      "Qtd_Vagas_Descobertas_Livres_Un = 0", "Qtd_Vagas_Descobertas_Presas_Un = 1",
                                      "Idade_Estimada_Prd = 12.5", "Uso_Predio_Prd = 1", "Qtd_Quartos_Un = 3",
                                      "Padrao_Acabamento_Prd = 1", "Estado_Conservacao_Prd = 1",
                                      "Padrao_Acabamento_Un = 1", "Estado_Conservacao_Un = 1"};
        // One statement per column: a table lacking a column loses only that value, while a joined
        // UPDATE would lose them all.
        for (const char* set : extras) {
            try {
                conn.execute(QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?").arg(Tabela(tp), QLatin1String(set)), {n});
            } catch (const sql::Error&) {
            }
        }
        return n;
    }

    static QString Tabela(int tp)
    {
        // Indexed from tp 1, so 1 gives TAB_Apartamentos and 10 gives TAB_Sitios_Historicos;
        // callers must stay within that range.
        static const char* const tables[] = {"TAB_Apartamentos", "TAB_Casas",   "TAB_Terrenos",       "TAB_Lojas",
                                             "TAB_Escritorios",  "TAB_Glebas",  "TAB_Imoveis_Rurais", "TAB_Garagens",
                                             "TAB_Armazens",     "TAB_Sitios_Historicos"};
        return QString::fromLatin1(tables[tp - 1]);
    }

    // Declared before conn, so it is destroyed after it: the connection goes before the directory
    // is removed.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_photos;
    sql::Connection conn;
    int m_records = 0;
};
