/*
 * Describes the land-tract page as data: a list of frames, then a list of fields, with no code of
 * its own to read or write a control. CFrmGlebas_AbasFrm_Page4 passes the table to CTablePage, and
 * kFormGlebas creates that page through its factory. A field joins a frame by repeating the
 * frame's id as its third value, so Topografia, with 4233, belongs to Informações.
 */
#include "FrmGlebas_AbasFrm_Page4.h"

namespace forms {

// The numbers after the kind cover 5 to 32, each used once and not in sequence; kFormGlebas
// continues with 33 and 34 for the inspection and the report. ListId goes with the lists filtered
// by TpImovel, ListPos with the whole of TabAux_Tipo_Via: a filtered list holds only part of its
// table, so a position in it need not agree with an Id.
const PageDef kPaginaGlebas4 = {
    3506, "&Unidade", 0, false,
    {
        {4233, "Informações ", 0, 0, 1, 2, 1},
        {4210, "Unidade", 0, 2, 1, 1, 1},
        {4211, "Atributos ", 1, 0, 1, 1, 1},
        {4227, "Fatores desvalorizantes ", 2, 0, 1, 1, 1},
        {4235, "Infraestrutua ", 1, 1, 2, 1, 1},
        {4221, "Edificação existente ", 1, 2, 1, 1, 1},
        {4241, "Postura Municipal", 2, 2, 1, 1, 1},
    },
    {
        {4081, "Topografia", 4233, Kind::ListId, 16, 0, 0, "SELECT * FROM TabAux_Topografia WHERE [TpImovel] = ? ORDER BY Id", "Topografia"},
        {4080, "Tipo de via", 4233, Kind::ListPos, 17, 0, 0, "SELECT * FROM TabAux_Tipo_Via ORDER BY Id", "Tipo_Via"},
        {4068, "Superfície", 4233, Kind::ListId, 18, 0, 0, "SELECT * FROM TabAux_Superficie WHERE [TpImovel] = ? ORDER BY Id", "Superficie"},
        {4031, "Inserção", 4233, Kind::ListId, 24, 0, 0, "SELECT * FROM TabAux_Insercao_Unidade WHERE [TpImovel] = ? ORDER BY Id", "Inserção"},
        {4383, "Área total (m²)", 4210, Kind::Number, 13, 15, 2},
        {4400, "Frente principal (m)", 4210, Kind::Number, 14, 15, 2},
        {4428, "Número de Frentes", 4210, Kind::Number, 15, 4, 0},
        {4171, "Esquina", 4211, Kind::Check, 7},
        {4209, "Vista panorâmica", 4211, Kind::Check, 8},
        {4198, "Projeto aprovado", 4211, Kind::Check, 9},
        {4097, "Condomínio privado", 4211, Kind::Check, 10},
        {4173, "Fator forma", 4227, Kind::Check, 11},
        {4172, "Fator área", 4227, Kind::Check, 12},
        {4180, "Água pluvial", 4235, Kind::Check, 25},
        {4174, "Gás canalizado", 4235, Kind::Check, 26},
        {4184, "Pavimentação", 4235, Kind::Check, 27},
        {4179, "Água", 4235, Kind::Check, 28},
        {4182, "Esgoto", 4235, Kind::Check, 29},
        {4181, "Energia elétrica", 4235, Kind::Check, 30},
        {4183, "Iluminação", 4235, Kind::Check, 31},
        {4185, "Rede de telefone", 4235, Kind::Check, 32},
        {4189, "Ocupada com edificação", 4221, Kind::Check, 19},
        {4187, "Invadida", 4221, Kind::Check, 20},
        {4355, "Área construída (m²)", 4221, Kind::Number, 21, 15, 2},
        {4394, "Custo edificação (R$/m²)", 4221, Kind::Number, 22, 15, 2},
        {4393, "Custo demolição (R$/m²)", 4221, Kind::Number, 23, 15, 2},
        {4409, "Indice Construtivo", 4241, Kind::Number, 6, 15, 2},
        {4407, "Coeficiente de aproveitamento", 4241, Kind::Number, 5, 15, 2},
    }};

} // namespace forms
