#pragma once
// Command, string and control ids of the property-database window: its document, record list,
// child frame, table tree and filter.

#include "framework/Ids.h"

namespace dbid {

// Property types (TpImovel) and the commands that select them: 240 + type.
inline constexpr int kPrimeiroTipo = 1;
inline constexpr int kUltimoTipo = 10;
inline constexpr fw::CommandId ID_TABELA_BASE = 240;
inline constexpr fw::CommandId ID_TABELA_APARTAMENTOS = 241;
inline constexpr fw::CommandId ID_TABELA_SITIOS_HISTORICOS = 250;

// Type names in the string table: 138 + type; 138 itself is "Banco de dados".
inline constexpr int IDS_BANCO_DADOS = 138;
inline constexpr int IDS_TABELA_ENDERECOS = 189;
inline constexpr int IDS_DADOS_AUXILIARES = 191;
inline constexpr int IDS_GRUPO_TABELA_DADOS = 198;
inline constexpr int IDS_GRUPO_TABELAS_AUXILIARES = 200;

// Document commands.
inline constexpr fw::CommandId ID_EDITAR = 233;
inline constexpr fw::CommandId ID_TABELAS_ENDERECOS = 238;
inline constexpr fw::CommandId ID_TABELAS_AUXILIARES = 329;
inline constexpr fw::CommandId ID_EMPRESAS = 330;
inline constexpr fw::CommandId ID_PROFISSIONAIS = 333;
inline constexpr fw::CommandId ID_CRIAR_MODELO = 334;
inline constexpr fw::CommandId ID_BARRA_BANCO_DADOS = 345;
inline constexpr fw::CommandId ID_LISTA_TABELAS = 346;
inline constexpr fw::CommandId ID_DUPLICADOS = 416;
inline constexpr fw::CommandId ID_EXCLUIR_DUPLICADOS = 441;
inline constexpr fw::CommandId ID_FILTRAR = 2074;
inline constexpr fw::CommandId ID_EXPORTAR_VANTRO = 32514;
inline constexpr fw::CommandId ID_EXPORTAR_BANCO_DADOS = 32521;
inline constexpr fw::CommandId ID_IMPORTAR_DADOS = 32522;
inline constexpr fw::CommandId ID_PROPRIEDADES_BANCO_DADOS = 32547;
inline constexpr fw::CommandId ID_ADICIONAR_FILTRO = 32549;
inline constexpr fw::CommandId ID_LIMPAR_FILTRO = 32550;
inline constexpr fw::CommandId ID_MODELOS_VANTRO = 32567;
inline constexpr fw::CommandId ID_EXIBIR_DADOS = 32568;
inline constexpr fw::CommandId ID_EXIBIR_ENDERECO_MAPA = 32592;
inline constexpr fw::CommandId ID_CONECTAR_BANCO_DADOS = 32641;
inline constexpr fw::CommandId ID_CONECTAR_WEB = 32642;
inline constexpr fw::CommandId ID_VISUALIZAR_LAUDO = 32643;
inline constexpr fw::CommandId ID_GEOCODIFICAR = 32644;
inline constexpr fw::CommandId ID_EXCLUIR_DADOS = 34096;
inline constexpr fw::CommandId ID_IMPORTAR_PLANILHA = 34109;
inline constexpr fw::CommandId ID_EXPORTAR_PLANILHAS = 34113;

// Docking panes of the child frame.
inline constexpr int ID_PANE_PROPRIEDADES = 294;
inline constexpr int ID_PANE_FILTRO = 6022;
inline constexpr int ID_PANE_SQL = 6023;
inline constexpr int ID_PANE_MODELO = 34103;

// Controls.
inline constexpr int IDC_REPORT = 100;
inline constexpr int IDC_FECHAR_LISTA = 1002; // the close button of the table tree's caption
inline constexpr int IDC_ARVORE = 1065;
inline constexpr int IDC_SQL = 6230;
inline constexpr int IDC_BAIRROS_SELECIONADOS = 1024;
inline constexpr int IDC_BAIRROS_TABELA = 6298;
inline constexpr int IDC_BAIRROS_LEGENDA = 6261;

// Dialog templates.
inline constexpr int IDD_BAIRROS = 361;
inline constexpr int IDD_PROPRIEDADES_BANCO = 32547;

// Commands of the task panel's menu.
inline constexpr fw::CommandId ID_TASK_ADD_TAB = 2067;
inline constexpr fw::CommandId ID_TASK_LIST_VIEW = 2068;
inline constexpr fw::CommandId ID_TASK_MOVE_UP = 2069;
inline constexpr fw::CommandId ID_TASK_MOVE_DOWN = 2070;
inline constexpr fw::CommandId ID_TASK_DELETE = 2071;
inline constexpr fw::CommandId ID_TASK_RENAME = 2072;

} // namespace dbid
