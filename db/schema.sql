-- Schema of the property database (current version 4.3).
-- Record tables: columns in the order and types that the row accessors bind by ordinal.
-- Declared types: SMALLINT 16-bit, INTEGER 32-bit, DOUBLE, CURRENCY (double, 4 decimals),
-- YESNO (-1 true, 0 false), VARCHAR(n) text of n characters, DATETIME 'YYYY-MM-DD HH:MM:SS'.
-- Lookup tables whose rows are numbered per property type key on (TpImovel, Id); a row
-- inserted without an Id gets the next Id of its type.

CREATE TABLE "TabAux_Endereco" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "LatitudeG" SMALLINT,
  "LatitudeM" SMALLINT,
  "LatitudeS" DOUBLE,
  "LongitudeG" SMALLINT,
  "LongitudeM" SMALLINT,
  "LongitudeS" DOUBLE,
  "Hemisferio_Sul" YESNO,
  "Datum" INTEGER,
  "UF" INTEGER,
  "Municipio" INTEGER,
  "Distrito" VARCHAR(50),
  "Bairro" INTEGER,
  "Indice_Cadastral" VARCHAR(60),
  "CEP" VARCHAR(50),
  "Logradouro_Tipo" INTEGER,
  "Logradouro_Tratamento" INTEGER,
  "Logradouro_Nome" INTEGER,
  "Numero" VARCHAR(50),
  "Quadra" VARCHAR(50),
  "Lote" VARCHAR(50),
  "Conjunto" VARCHAR(50),
  "Setor" VARCHAR(50),
  "Bloco" VARCHAR(50),
  "Complemento" VARCHAR(50),
  "Nome_Condominio" VARCHAR(50),
  "Numero_Unidade" VARCHAR(50),
  "Categoria_Unidade" INTEGER,
  "Reservado_1" VARCHAR(50)
);

CREATE INDEX "TabAux_Endereco_Municipio" ON "TabAux_Endereco" ("Municipio");

CREATE INDEX "TabAux_Endereco_Bairro" ON "TabAux_Endereco" ("Bairro");

CREATE INDEX "TabAux_Endereco_Logradouro_Nome" ON "TabAux_Endereco" ("Logradouro_Nome");

CREATE TABLE "TabAux_Evento" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Nome_Informante" VARCHAR(50),
  "Contato_Informante" VARCHAR(50),
  "Classificacao_Informante" INTEGER,
  "Tipo_Negocio" INTEGER,
  "Origem_Informacao" INTEGER,
  "Preco_total" CURRENCY,
  "Data_Evento" DATETIME,
  "Data_Coleta" DATETIME,
  "Perc_Financiamento" DOUBLE,
  "Luvas" CURRENCY,
  "Prazo_Contrato" SMALLINT,
  "Periodo_Reajuste" SMALLINT,
  "Data_Contrato" DATETIME,
  "Valor_Historico" CURRENCY
);

CREATE TABLE "TabAux_Condominio" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Nome_Condominio" VARCHAR(256),
  "Localizacao_Cond" DOUBLE,
  "Polos_Valorizantes" INTEGER,
  "Polos_Desvalorizantes" INTEGER,
  "Valor_Condominio" CURRENCY,
  "Numero_Unidades_Cond" SMALLINT,
  "Contorno_Cond" INTEGER,
  "Eq_Pavimentacao_Cond" YESNO,
  "Eq_Rede_Agua_Cond" YESNO,
  "Eq_Rede_Esgosto_Cond" YESNO,
  "Fechamento_Lote_Cond" INTEGER,
  "Insercao_Cond" INTEGER,
  "Eq_Portaria_Guarita_Cond" YESNO,
  "Eq_Seguranca_Cond" YESNO,
  "Eq_Salao_Festas_Cond" YESNO,
  "Eq_Play_Ground_Cond" YESNO,
  "Eq_Sauna_Cond" YESNO,
  "Eq_Quadra_Esportiva_Cond" YESNO,
  "Eq_Quadra_Tenis_Cond" YESNO,
  "Eq_Mini_Quadra_Cond" YESNO,
  "Eq_Piscina_Cond" YESNO,
  "Eq_Churrasqueira_Cond" YESNO,
  "Eq_Aquecimento_Solar_Cond" YESNO,
  "Eq_Gerador_Cond" YESNO,
  "Eq_Futebol_Golf_Cond" YESNO,
  "Eq_Poco_Artesiano_Cond" YESNO,
  "Qtd_Outros_Saloes_Cond" SMALLINT
);

CREATE TABLE "TabAux_Vistoria" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Foto1_Loc" VARCHAR(256),
  "Foto2_Loc" VARCHAR(256),
  "Foto3_Loc" VARCHAR(256),
  "Foto4_Loc" VARCHAR(256),
  "Imovel_Vistoriado" YESNO,
  "Responsavel_Vistoria" INTEGER,
  "Data_Inclusao" DATETIME,
  "Observacoes" VARCHAR(256)
);

CREATE TABLE "TabAux_Laudo_Avaliacao" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Solicitante" VARCHAR(255),
  "Ordem_Servico" VARCHAR(255),
  "Sequencial" INTEGER,
  "Num_Processo" VARCHAR(255),
  "Produto" INTEGER,
  "Fonte" INTEGER,
  "Linha" INTEGER,
  "Nome_Interessado" VARCHAR(255),
  "CPF_Interessado" VARCHAR(255),
  "CNPJ_Interessado" VARCHAR(255),
  "Uso_Residencial_Unifamiliar" YESNO,
  "Uso_Residencial_Multifamiliar" YESNO,
  "Uso_Comercial" YESNO,
  "Uso_Industrial" YESNO,
  "Reservado_1" YESNO,
  "Infra_Agua" YESNO,
  "Infra_Esgoto" YESNO,
  "Infra_Energia" YESNO,
  "Infra_Telefone" YESNO,
  "Infra_Pavimentacao" YESNO,
  "Infra_Esgoto_Pluvial" YESNO,
  "Infra_Gas" YESNO,
  "Infra_Iluminacao" YESNO,
  "Servico_Coleta_Lixo" YESNO,
  "Servico_Transporte" YESNO,
  "Servico_Comercio" YESNO,
  "Servico_Rede_Bancaria" YESNO,
  "Servico_Escola" YESNO,
  "Servico_Saude" YESNO,
  "Servico_Seguranca" YESNO,
  "Servico_Lazer" YESNO,
  "Forma" INTEGER,
  "Cota_Greide" INTEGER,
  "Inclinacao" INTEGER,
  "Situacao" INTEGER,
  "Superficie" INTEGER,
  "Area_Terreno" DOUBLE,
  "Frente" DOUBLE,
  "Lado_Direito" DOUBLE,
  "Lado_Esquerdo" DOUBLE,
  "Fundos" DOUBLE,
  "Fracao_Ideal" DOUBLE,
  "Tipo" INTEGER,
  "Uso" INTEGER,
  "Fechamento_Paredes" INTEGER,
  "Identificacao_Pavimentos" VARCHAR(255),
  "Area_Privativa_Unidade" DOUBLE,
  "Area_Privativa_Estacionamento" DOUBLE,
  "Area_Privativa_Outros" DOUBLE,
  "Area_Privativa_Total" DOUBLE,
  "Area_Comum_Unidade" DOUBLE,
  "Area_Comum_Estacionamento" DOUBLE,
  "Area_Comum_Outros" DOUBLE,
  "Area_Comum_Total" DOUBLE,
  "Area_Total_Unidade" DOUBLE,
  "Area_Total_Estacionamento" DOUBLE,
  "Area_Total_Outros" DOUBLE,
  "Area_Total_Geral" DOUBLE,
  "Area_Nao_Averbada" DOUBLE,
  "Somatorio_Areas" DOUBLE,
  "Divisao_Interna" VARCHAR(255),
  "Valor_Avaliacao" CURRENCY,
  "Area_Global" DOUBLE,
  "Valor_Unitario_Global" CURRENCY,
  "Valor_Total_Global" CURRENCY,
  "Terreno_Area" DOUBLE,
  "Terreno_Valor_M2" CURRENCY,
  "Edificacao_Area" DOUBLE,
  "Edificacao_Valor_M2" CURRENCY,
  "Benfeitorias_Areas" DOUBLE,
  "Benfeitorias_Valor_M2" CURRENCY,
  "Grau_Fundamentacao" INTEGER,
  "Grau_Precisao" INTEGER,
  "Reservado_2" INTEGER,
  "Metodologia" INTEGER,
  "Desempenho_Mercado" INTEGER,
  "Absorcao_Mercado" INTEGER,
  "Numero_Ofertas" INTEGER,
  "Nivel_Demanda" INTEGER,
  "Equacao_Estimativa" VARCHAR(255),
  "Observacoes_Mercado" VARCHAR(255),
  "P_Estabilidade" YESNO,
  "P_Estabilidade_Justificativa" VARCHAR(255),
  "P_Vicios" YESNO,
  "P_Vicios_Relacao" VARCHAR(255),
  "P_Habitabilidade" YESNO,
  "P_Habitabilidade_Justificativa" VARCHAR(255),
  "P_Valorizantes_Desvalorizantes" INTEGER,
  "P_Valorizantes_Texto" VARCHAR(255),
  "P_Garantia" YESNO,
  "Matricula_RGI" VARCHAR(255),
  "Oficio" VARCHAR(50),
  "Comarca" VARCHAR(50),
  "Outros_Documentos" VARCHAR(255),
  "Documentacao_Correta" YESNO,
  "Documentacao_Observacoes" VARCHAR(255),
  "Local_Avaliacao" VARCHAR(60),
  "Data_Avaliacao" DATETIME,
  "Nome_RT" INTEGER,
  "Nome_RL" INTEGER
);

CREATE TABLE "TAB_Apartamentos" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Num_Pavimentos_Prd" SMALLINT,
  "Qtd_Elevadores_Prd" SMALLINT,
  "Eq_Pilotis_Prd" YESNO,
  "Padrao_Acabamento_Prd" INTEGER,
  "Estado_Conservacao_Prd" INTEGER,
  "Idade_Estimada_Prd" DOUBLE,
  "Qtd_Aptos_Pavimento_Prd" SMALLINT,
  "Uso_Predio_Prd" INTEGER,
  "Posicao_Edificacao_Prd" INTEGER,
  "Eq_Central_Gas_Prd" YESNO,
  "Eq_Aquecimento_Central_Prd" YESNO,
  "Cobertura_Un" YESNO,
  "Area_Privativa_Coberta_Un" DOUBLE,
  "Area_Privativa_Descoberta_Un" DOUBLE,
  "Andar_Un" SMALLINT,
  "Num_Pavimentos_Un" SMALLINT,
  "Posicao_Unid_Predio_Un" INTEGER,
  "Tipo_Teto_Un" INTEGER,
  "Fechamento_Paredes" INTEGER,
  "Qtd_Vagas_Cobertas_Livres_Un" SMALLINT,
  "Qtd_Vagas_Cobertas_Presas_Un" SMALLINT,
  "Qtd_Vagas_Descobertas_Livres_Un" SMALLINT,
  "Qtd_Vagas_Descobertas_Presas_Un" SMALLINT,
  "Qtd_Estacionamentos_Cobertos_Cond" SMALLINT,
  "Qtd_Estacionamentos_Descobertos_Cond" SMALLINT,
  "Qtd_Quartos_Un" SMALLINT,
  "Qtd_Banheiros_Privativos_Un" SMALLINT,
  "Qtd_Banheiros_Sociais_Un" SMALLINT,
  "Qtd_Lavabos_Un" SMALLINT,
  "Qtd_WCServico_Un" SMALLINT,
  "Qtd_QuartosEmpregada_Un" SMALLINT,
  "Qtd_Varandas_Un" SMALLINT,
  "Eq_Armarios_Embutidos_Un" YESNO,
  "Eq_Churrasqueira_Un" YESNO,
  "Eq_Lareira_Un" YESNO,
  "Eq_Piscina_Un" YESNO,
  "Eq_Hidromassagem_Un" YESNO,
  "Eq_Ar_Condicionado_Un" YESNO,
  "Eq_Aquecimento_Solar_Un" YESNO,
  "Orientacao_Face_Un" INTEGER,
  "Vista_Panoramica_Un" INTEGER,
  "Padrao_Acabamento_Un" INTEGER,
  "Estado_Conservacao_Un" INTEGER,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Apartamentos_Id_Endereco" ON "TAB_Apartamentos" ("Id_Endereco");

CREATE INDEX "TAB_Apartamentos_Id_Evento" ON "TAB_Apartamentos" ("Id_Evento");

CREATE INDEX "TAB_Apartamentos_Id_Condominio" ON "TAB_Apartamentos" ("Id_Condominio");

CREATE INDEX "TAB_Apartamentos_Id_Vistoria" ON "TAB_Apartamentos" ("Id_Vistoria");

CREATE INDEX "TAB_Apartamentos_Id_Laudo" ON "TAB_Apartamentos" ("Id_Laudo");

CREATE TABLE "TAB_Casas" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Implantacao_Un" INTEGER,
  "Fechamento_Lote_Un" INTEGER,
  "Situacao_Un" INTEGER,
  "Area_Total_Un" DOUBLE,
  "Area_Padrao_Diferente_Un" DOUBLE,
  "Area_Terreno_Un" DOUBLE,
  "Estacionamento_Un" YESNO,
  "Num_Pavimentos_Un" SMALLINT,
  "Fechamento_Paredes" INTEGER,
  "Tipo_Teto_Un" INTEGER,
  "Tipo_Piso_Un" INTEGER,
  "Tipo_Cobertura_Un" INTEGER,
  "Esquadrias_Principal_Un" INTEGER,
  "Esquadrias_Demais_Un" INTEGER,
  "Padrao_Acabamento_Un" INTEGER,
  "Estado_Conservacao_Un" INTEGER,
  "Idade_Estimada_Un" DOUBLE,
  "Qtd_Vagas_Cobertas_Livres_Un" SMALLINT,
  "Qtd_Vagas_Cobertas_Presas_Un" SMALLINT,
  "Qtd_Vagas_Descobertas_Livres_Un" SMALLINT,
  "Qtd_Vagas_Descobertas_Presas_Un" SMALLINT,
  "Qtd_Estacionamentos_Cobertos_Cond" DOUBLE,
  "Qtd_Estacionamentos_Descobertos_Cond" DOUBLE,
  "Qtd_Quartos_Un" SMALLINT,
  "Qtd_Banheiros_Privativos_Un" SMALLINT,
  "Qtd_Banheiros_Sociais_Un" SMALLINT,
  "Qtd_Lavabos_Un" SMALLINT,
  "Qtd_WCServico_Un" SMALLINT,
  "Qtd_Quartos_Empregada_Un" SMALLINT,
  "Qtd_Varandas_Un" SMALLINT,
  "Eq_Churrasqueira_Un" YESNO,
  "Eq_Lareira_Un" YESNO,
  "Eq_Piscina_Un" YESNO,
  "Eq_Armarios_Un" YESNO,
  "Eq_Quadra_Un" YESNO,
  "Eq_Sauna_Un" YESNO,
  "Eq_Hidromassagem_Un" YESNO,
  "Eq_Aquecimento_Solar_Un" YESNO,
  "Eq_Ar_Condicionado_Un" YESNO,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Casas_Id_Endereco" ON "TAB_Casas" ("Id_Endereco");

CREATE INDEX "TAB_Casas_Id_Evento" ON "TAB_Casas" ("Id_Evento");

CREATE INDEX "TAB_Casas_Id_Condominio" ON "TAB_Casas" ("Id_Condominio");

CREATE INDEX "TAB_Casas_Id_Vistoria" ON "TAB_Casas" ("Id_Vistoria");

CREATE INDEX "TAB_Casas_Id_Laudo" ON "TAB_Casas" ("Id_Laudo");

CREATE TABLE "TAB_Terrenos" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Fechamento_Lote" INTEGER,
  "Area_Total" DOUBLE,
  "Frente_Principal" DOUBLE,
  "Numero_Frentes" SMALLINT,
  "Posicao_Quadra" INTEGER,
  "Orientacao_Face" INTEGER,
  "Vista_Panoramica" INTEGER,
  "Forma_Aproximada" INTEGER,
  "Cota_Greide" INTEGER,
  "Situacao" INTEGER,
  "Superficie" INTEGER,
  "Residencial" YESNO,
  "Comercial" YESNO,
  "Industrial" YESNO,
  "Institucional" YESNO,
  "Edificacao_Residual" YESNO,
  "Taxa_Ocupacao" DOUBLE,
  "Coeficiente_Aproveitamento" DOUBLE,
  "Gabarito" INTEGER,
  "Area_Uso_Restrito" DOUBLE,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Terrenos_Id_Endereco" ON "TAB_Terrenos" ("Id_Endereco");

CREATE INDEX "TAB_Terrenos_Id_Evento" ON "TAB_Terrenos" ("Id_Evento");

CREATE INDEX "TAB_Terrenos_Id_Condominio" ON "TAB_Terrenos" ("Id_Condominio");

CREATE INDEX "TAB_Terrenos_Id_Vistoria" ON "TAB_Terrenos" ("Id_Vistoria");

CREATE INDEX "TAB_Terrenos_Id_Laudo" ON "TAB_Terrenos" ("Id_Laudo");

CREATE TABLE "TAB_Lojas" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Acesso_Loja_Un" INTEGER,
  "Vaga_Livre_Un" SMALLINT,
  "Vaga_Presa_Un" SMALLINT,
  "Vaga_Descoberta_Un" SMALLINT,
  "Vaga_Frontal_Un" SMALLINT,
  "Tipo_Imovel_Un" INTEGER,
  "Testada_Principal_Un" DOUBLE,
  "Testada_Secundaria_Un" DOUBLE,
  "Esquina_Un" YESNO,
  "Pe_Direito_Duplo_Un" YESNO,
  "Eq_Ar_Condicionado_Un" YESNO,
  "Eq_Alarme_Incendio_Un" YESNO,
  "Eq_Rede_Logica_Un" YESNO,
  "Eq_Rede_Piso_Un" YESNO,
  "Eq_Sala_Reunioes_Un" YESNO,
  "Eq_Grupo_Gerador_Un" YESNO,
  "Eq_Escadas_Rolantes_Un" YESNO,
  "Eq_Elevador_Privativo_Un" YESNO,
  "Eq_Sanitarios_Clientes_Un" YESNO,
  "Eq_Piso_Elevado_Un" YESNO,
  "Eq_Sprinklers_Un" YESNO,
  "Eq_Escada_Enclausurada_Un" YESNO,
  "Eq_Circuito_TV_Un" YESNO,
  "Eq_Sistema_Alarme_Un" YESNO,
  "Eq_Porta_Giratoria_Un" YESNO,
  "Area_Total_Un" DOUBLE,
  "Area_Terreo_Un" DOUBLE,
  "Area_Sobrelojas_Un" DOUBLE,
  "Area_Subsolos_Un" DOUBLE,
  "Area_Descoberta_Un" DOUBLE,
  "Pe_Direito_Medio_Un" DOUBLE,
  "Padrao_Acabamento_Un" SMALLINT,
  "Padrao_Acabamento_Prd" INTEGER,
  "Estado_Conservacao_Un" SMALLINT,
  "Estado_Conservacao_Prd" INTEGER,
  "Idade_Estimada_Prd" SMALLINT,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Lojas_Id_Endereco" ON "TAB_Lojas" ("Id_Endereco");

CREATE INDEX "TAB_Lojas_Id_Evento" ON "TAB_Lojas" ("Id_Evento");

CREATE INDEX "TAB_Lojas_Id_Condominio" ON "TAB_Lojas" ("Id_Condominio");

CREATE INDEX "TAB_Lojas_Id_Vistoria" ON "TAB_Lojas" ("Id_Vistoria");

CREATE INDEX "TAB_Lojas_Id_Laudo" ON "TAB_Lojas" ("Id_Laudo");

CREATE TABLE "TAB_Escritorios" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Reservado_1" INTEGER,
  "Vaga_Livre_Un" SMALLINT,
  "Vaga_Presa_Un" SMALLINT,
  "Vaga_Descoberta_Un" SMALLINT,
  "Vaga_Disponivel_Un" SMALLINT,
  "Area_Escritorio_Un" DOUBLE,
  "Area_Varandas_Un" DOUBLE,
  "Area_Garagens_Un" DOUBLE,
  "Qtd_Salas_Un" SMALLINT,
  "Qtd_Sanitarios_Un" SMALLINT,
  "Qtd_Copas_Un" SMALLINT,
  "Qtd_Varandas_Un" SMALLINT,
  "Eq_Ar_Condicionado_Un" YESNO,
  "Eq_Alarme_Incendio_Un" YESNO,
  "Eq_Rede_Logica_Un" YESNO,
  "Eq_Rede_Piso_Un" YESNO,
  "Eq_Sala_Reunioes_Un" YESNO,
  "Eq_Grupo_Gerador_Un" YESNO,
  "Eq_Escadas_Rolantes_Un" YESNO,
  "Eq_Elevador_Privativo_Un" YESNO,
  "Eq_Sanitarios_Clientes_Un" YESNO,
  "Eq_Piso_Elevado_Un" YESNO,
  "Eq_Sprinklers_Un" YESNO,
  "Eq_Escada_Enclausurada_Un" YESNO,
  "Eq_Circuito_TV_Un" YESNO,
  "Eq_Sistema_Alarme_Un" YESNO,
  "Eq_Porta_Giratoria_Un" YESNO,
  "Padrao_Acabamento_Un" SMALLINT,
  "Padrao_Acabamento_Prd" INTEGER,
  "Estado_Conservacao_Un" SMALLINT,
  "Estado_Conservacao_Prd" INTEGER,
  "Idade_Estimada_Prd" SMALLINT,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Escritorios_Id_Endereco" ON "TAB_Escritorios" ("Id_Endereco");

CREATE INDEX "TAB_Escritorios_Id_Evento" ON "TAB_Escritorios" ("Id_Evento");

CREATE INDEX "TAB_Escritorios_Id_Condominio" ON "TAB_Escritorios" ("Id_Condominio");

CREATE INDEX "TAB_Escritorios_Id_Vistoria" ON "TAB_Escritorios" ("Id_Vistoria");

CREATE INDEX "TAB_Escritorios_Id_Laudo" ON "TAB_Escritorios" ("Id_Laudo");

CREATE TABLE "TAB_Glebas" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Indice_Aproveitamento_Un" DOUBLE,
  "Indice_Construtivo_Un" DOUBLE,
  "Esquina_Un" YESNO,
  "Vista_Panoramica" YESNO,
  "Projeto_Aprovado" YESNO,
  "Condominio_Privado" YESNO,
  "Fator_Forma" YESNO,
  "Fator_Area" YESNO,
  "Area_Un" DOUBLE,
  "Frente_Un" DOUBLE,
  "Numero_Frentes_Un" DOUBLE,
  "Topografia_Un" INTEGER,
  "Tipo_Via" INTEGER,
  "Superficie" INTEGER,
  "Ocupada_Edificacao" YESNO,
  "Invadida" YESNO,
  "Area_Construida_Un" DOUBLE,
  "Custo_Edificacao" DOUBLE,
  "Custo_Demolicao" DOUBLE,
  "Insercao" INTEGER,
  "Infra_Agua_Pluvial" YESNO,
  "Infra_Gas" YESNO,
  "Infra_Pavimentacao" YESNO,
  "Infra_Agua" YESNO,
  "Infra_Esgoto" YESNO,
  "Infra_Energia" YESNO,
  "Infra_Iluminacao" YESNO,
  "Infra_Telefone" YESNO,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Glebas_Id_Endereco" ON "TAB_Glebas" ("Id_Endereco");

CREATE INDEX "TAB_Glebas_Id_Evento" ON "TAB_Glebas" ("Id_Evento");

CREATE INDEX "TAB_Glebas_Id_Condominio" ON "TAB_Glebas" ("Id_Condominio");

CREATE INDEX "TAB_Glebas_Id_Vistoria" ON "TAB_Glebas" ("Id_Vistoria");

CREATE INDEX "TAB_Glebas_Id_Laudo" ON "TAB_Glebas" ("Id_Laudo");

CREATE TABLE "TAB_Imoveis_Rurais" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Destinacao_Terra" INTEGER,
  "Disponibilidade_Agua" INTEGER,
  "Solo_Fertilidade" INTEGER,
  "Solo_Profundidade" INTEGER,
  "Solo_Permeabilidade" INTEGER,
  "Solo_Inundacao" INTEGER,
  "Solo_ErosaoLaminar" INTEGER,
  "Area_Total_Terreno_Un" DOUBLE,
  "Area_Construcao_Principal_Un" DOUBLE,
  "Area_Irrigacao_Un" DOUBLE,
  "Area_APP_Presevacao_Permantente_Un" DOUBLE,
  "Area_Reserva_Legal_Un" DOUBLE,
  "Area_Producao_Vegetal_Un" DOUBLE,
  "Area_Pastagens_Naturais_Un" DOUBLE,
  "Area_Pastagens_Formadas_Un" DOUBLE,
  "Area_Floresta_Nativa_Un" DOUBLE,
  "Area_Reflorestamento_Un" DOUBLE,
  "Area_Eucaliptos_Un" DOUBLE,
  "Area_Demais_Un" DOUBLE,
  "Tipo_Lavoura" INTEGER,
  "Tipo_Pastagem" INTEGER,
  "Classe_Solo_I" DOUBLE,
  "Classe_Solo_II" DOUBLE,
  "Classe_Solo_III" DOUBLE,
  "Classe_Solo_IV" DOUBLE,
  "Classe_Solo_V" DOUBLE,
  "Classe_Solo_VI" DOUBLE,
  "Classe_Solo_VII" DOUBLE,
  "Classe_Solo_VIII" DOUBLE,
  "Eq_Agua_Canalizada_Un" YESNO,
  "Eq_Irrigacao_Un" YESNO,
  "Eq_Geracao_Energia_Un" YESNO,
  "Eq_Rede_Energia_Un" YESNO,
  "Eq_Energia_Eolica_Un" YESNO,
  "Padrao_Acabamento_Un" SMALLINT,
  "Estado_Conservacao_Un" SMALLINT,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Imoveis_Rurais_Id_Endereco" ON "TAB_Imoveis_Rurais" ("Id_Endereco");

CREATE INDEX "TAB_Imoveis_Rurais_Id_Evento" ON "TAB_Imoveis_Rurais" ("Id_Evento");

CREATE INDEX "TAB_Imoveis_Rurais_Id_Condominio" ON "TAB_Imoveis_Rurais" ("Id_Condominio");

CREATE INDEX "TAB_Imoveis_Rurais_Id_Vistoria" ON "TAB_Imoveis_Rurais" ("Id_Vistoria");

CREATE INDEX "TAB_Imoveis_Rurais_Id_Laudo" ON "TAB_Imoveis_Rurais" ("Id_Laudo");

CREATE TABLE "TAB_Garagens" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Tipo_Vaga" INTEGER,
  "Acesso_Complicado_Vaga" YESNO,
  "Insercao" INTEGER,
  "Manobras" INTEGER,
  "Uso_Manobrista" YESNO,
  "Servico_Vigias" YESNO,
  "Cameras_Seguranca" YESNO,
  "Portao_Eletronico" YESNO,
  "Tipo_Pavimento" INTEGER,
  "Area_Privativa_Garagem" DOUBLE,
  "Nivel_Piso_Un" DOUBLE,
  "Idade_Estimada_Prd" DOUBLE,
  "Eq_Elevador_Estacionamento" YESNO,
  "Eq_Elevador_Carros" YESNO,
  "Portao_Privativo" YESNO,
  "Portao_Controle_Distancia" YESNO,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Garagens_Id_Endereco" ON "TAB_Garagens" ("Id_Endereco");

CREATE INDEX "TAB_Garagens_Id_Evento" ON "TAB_Garagens" ("Id_Evento");

CREATE INDEX "TAB_Garagens_Id_Condominio" ON "TAB_Garagens" ("Id_Condominio");

CREATE INDEX "TAB_Garagens_Id_Vistoria" ON "TAB_Garagens" ("Id_Vistoria");

CREATE INDEX "TAB_Garagens_Id_Laudo" ON "TAB_Garagens" ("Id_Laudo");

CREATE TABLE "TAB_Armazens" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Num_Pavimentos_Prd" SMALLINT,
  "Qtd_Elevadores_Prd" SMALLINT,
  "Idade_Estimada_Prd" DOUBLE,
  "Padrao_Acabamento_Prd" INTEGER,
  "Estado_Conservacao_Prd" INTEGER,
  "Altura_Portao_Un" DOUBLE,
  "Area_Lote_Un" DOUBLE,
  "Area_Escritorio_Un" DOUBLE,
  "Area_Vestiario_Un" DOUBLE,
  "Area_Total_Coberta_Un" DOUBLE,
  "Area_Armazenagem_Un" DOUBLE,
  "Area_WCs_Un" DOUBLE,
  "Area_Total_Terreo_Un" DOUBLE,
  "Area_Estacionamento_Un" DOUBLE,
  "Tipo_Galpao" INTEGER,
  "Tipo_Via" INTEGER,
  "Tipo_Estrutura" INTEGER,
  "Tipo_Cobertura" INTEGER,
  "Laje" YESNO,
  "Tipo_Piso" INTEGER,
  "Tonelagem_Piso" DOUBLE,
  "Fechamento_Lateral" INTEGER,
  "Situacao" INTEGER,
  "Posicao_Edificacao_Prd" INTEGER,
  "PeDireito_Un" DOUBLE,
  "Eq_Cantina_Un" YESNO,
  "Eq_Gerador_Un" YESNO,
  "Entrada_Carreta_Un" YESNO,
  "Entrada_Bau_Un" YESNO,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Armazens_Id_Endereco" ON "TAB_Armazens" ("Id_Endereco");

CREATE INDEX "TAB_Armazens_Id_Evento" ON "TAB_Armazens" ("Id_Evento");

CREATE INDEX "TAB_Armazens_Id_Condominio" ON "TAB_Armazens" ("Id_Condominio");

CREATE INDEX "TAB_Armazens_Id_Vistoria" ON "TAB_Armazens" ("Id_Vistoria");

CREATE INDEX "TAB_Armazens_Id_Laudo" ON "TAB_Armazens" ("Id_Laudo");

CREATE TABLE "TAB_Sitios_Historicos" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_Endereco" INTEGER,
  "Id_Evento" INTEGER,
  "Id_Condominio" INTEGER,
  "Reservado_1" INTEGER,
  "Quant_Vagas_Fachadas_Un" SMALLINT,
  "Quant_Vagas_Cobertas_Un" SMALLINT,
  "Quant_Vagas_Descobertas_Un" SMALLINT,
  "Qtd_Pavimentos_Un" SMALLINT,
  "Area_Terreno_Un" DOUBLE,
  "Area_ConsPrinc_Un" DOUBLE,
  "AreaDesc_ConsPrinc_Un" DOUBLE,
  "Area_Anexos_Un" DOUBLE,
  "Area_Jardins_Un" DOUBLE,
  "Reservado_2" SMALLINT,
  "InteresseHist_Un" INTEGER,
  "Valor_Historico_Un" YESNO,
  "Qtd_Salas_Un" SMALLINT,
  "Qtd_Dormitorios_Un" SMALLINT,
  "Qtd_Suites_Un" SMALLINT,
  "Qtd_Sanitarios_Un" SMALLINT,
  "Qtd_Lavabos_Un" SMALLINT,
  "Qtd_Varandas_Un" SMALLINT,
  "Qtd_Areas_Servico_Un" SMALLINT,
  "Qtd_WC_Empregada_Un" SMALLINT,
  "Qtd_Dormitorios_Emp_Un" SMALLINT,
  "Qtd_Acessos_Sociais_Un" SMALLINT,
  "Qtd_Pavimentos_Anexos_Un" SMALLINT,
  "Qtd_Casa_Caseiros_Un" SMALLINT,
  "Qtd_Adegas_Un" SMALLINT,
  "Qtd_Estabulos_Un" SMALLINT,
  "Qtd_Estufas_Un" SMALLINT,
  "Qtd_Lagos_Un" SMALLINT,
  "Reservado_3" INTEGER,
  "Eq_Interfone_Un" YESNO,
  "Eq_Seguranca_Un" YESNO,
  "Eq_Cozinha_Equipada_Un" YESNO,
  "Eq_Armarios_Un" YESNO,
  "Eq_Churrasqueira_Un" YESNO,
  "Eq_Piscina_Un" YESNO,
  "Eq_Hidromassagem_Un" YESNO,
  "Eq_Automacao_Un" YESNO,
  "Eq_Agua_Quente_Un" YESNO,
  "Eq_Sauna_Un" YESNO,
  "Eq_Ar_Condicionado_Un" YESNO,
  "Eq_Aquecimento_Solar_Un" YESNO,
  "Eq_Rede_Informatica_Un" YESNO,
  "Eq_Quadra_Poliesportiva_Un" YESNO,
  "Eq_Musica_Ambiente_Un" YESNO,
  "Eq_Gas_Canalizado_Un" YESNO,
  "Eq_Gerador_Un" YESNO,
  "Eq_Salao_Festas_Un" YESNO,
  "Eq_Poco_Artesiano_Un" YESNO,
  "Padrao_Acabamento_Un" INTEGER,
  "Estado_Conservacao_Un" INTEGER,
  "Idade_Estimada_Un" DOUBLE,
  "Reservado_4" SMALLINT,
  "Murada_Un" YESNO,
  "Eq_Capela_Un" YESNO,
  "Id_Vistoria" INTEGER,
  "Id_Laudo" INTEGER,
  "Reservado_Final" INTEGER
);

CREATE INDEX "TAB_Sitios_Historicos_Id_Endereco" ON "TAB_Sitios_Historicos" ("Id_Endereco");

CREATE INDEX "TAB_Sitios_Historicos_Id_Evento" ON "TAB_Sitios_Historicos" ("Id_Evento");

CREATE INDEX "TAB_Sitios_Historicos_Id_Condominio" ON "TAB_Sitios_Historicos" ("Id_Condominio");

CREATE INDEX "TAB_Sitios_Historicos_Id_Vistoria" ON "TAB_Sitios_Historicos" ("Id_Vistoria");

CREATE INDEX "TAB_Sitios_Historicos_Id_Laudo" ON "TAB_Sitios_Historicos" ("Id_Laudo");

CREATE TABLE "TabAux_Absorcao_Mercado" (
  "Id" INTEGER PRIMARY KEY,
  "Absorção Mercado" VARCHAR(255)
);

CREATE TABLE "TabAux_Acesso_Loja" (
  "Id" INTEGER PRIMARY KEY,
  "Acesso_Loja" VARCHAR(255)
);

CREATE TABLE "TabAux_ATTE_Fonte" (
  "Id" INTEGER PRIMARY KEY,
  "Fonte" VARCHAR(255)
);

CREATE TABLE "TabAux_ATTE_Linha" (
  "Id" INTEGER PRIMARY KEY,
  "Linha" VARCHAR(255)
);

CREATE TABLE "TabAux_ATTE_Produto" (
  "Id" INTEGER PRIMARY KEY,
  "Produto" VARCHAR(255)
);

CREATE TABLE "TabAux_Bairros" (
  "Id" INTEGER PRIMARY KEY,
  "Bairro" VARCHAR(255)
);

CREATE TABLE "TabAux_Cota_Greide" (
  "Id" INTEGER PRIMARY KEY,
  "Cota Greide" VARCHAR(255)
);

CREATE TABLE "TabAux_Datum" (
  "Id" INTEGER PRIMARY KEY,
  "Datum" VARCHAR(255)
);

CREATE TABLE "TabAux_Desempenho_Mercado" (
  "Id" INTEGER PRIMARY KEY,
  "Desempenho Mercado" VARCHAR(255)
);

CREATE TABLE "TabAux_Disponibilidade_Agua" (
  "Id" INTEGER PRIMARY KEY,
  "Disponibilidade_agua" VARCHAR(29)
);

CREATE TABLE "TabAux_Empresas" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CNPJ" VARCHAR(255),
  "Nome_Fantasia" VARCHAR(255),
  "Razao_Social" VARCHAR(255),
  "CREA" VARCHAR(255)
);

CREATE TABLE "TabAux_Estado_Conservacao" (
  "Id" INTEGER,
  "Estado de Conservação" VARCHAR(30),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Estado_Conservacao_NewId" AFTER INSERT ON "TabAux_Estado_Conservacao" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Estado_Conservacao" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Estado_Conservacao" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Fechamento_Contorno" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Fechamento" VARCHAR(255)
);

CREATE TABLE "TabAux_Fechamento_Lote" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Fechamento" VARCHAR(255)
);

CREATE TABLE "TabAux_Forma_Aproximada" (
  "Id" INTEGER PRIMARY KEY,
  "Forma" VARCHAR(255)
);

CREATE TABLE "TabAux_Grau_Fundamentacao" (
  "Id" INTEGER PRIMARY KEY,
  "Grau Fundamentação" VARCHAR(255)
);

CREATE TABLE "TabAux_Grau_Precisao" (
  "Id" INTEGER PRIMARY KEY,
  "Grau Precisão" VARCHAR(255)
);

CREATE TABLE "TabAux_Implantacao_Lote" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Implantação" VARCHAR(255)
);

CREATE TABLE "TabAux_Inclinacao" (
  "Id" INTEGER PRIMARY KEY,
  "Inclinação" VARCHAR(255)
);

CREATE TABLE "TabAux_Informante_Classificacao" (
  "Id" INTEGER PRIMARY KEY,
  "Classificação" VARCHAR(255)
);

CREATE TABLE "TabAux_Insercao_Unidade" (
  "Id" INTEGER,
  "Inserção" VARCHAR(255),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Insercao_Unidade_NewId" AFTER INSERT ON "TabAux_Insercao_Unidade" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Insercao_Unidade" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Insercao_Unidade" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Interesse_Historico" (
  "Id" INTEGER PRIMARY KEY,
  "Interesse Historico" VARCHAR(50)
);

CREATE TABLE "TabAux_Liquidez" (
  "Id" INTEGER PRIMARY KEY,
  "Liquidez" VARCHAR(255)
);

CREATE TABLE "TabAux_Logradouro" (
  "Id" INTEGER PRIMARY KEY,
  "Logradouro" VARCHAR(255)
);

CREATE TABLE "TabAux_Manobras" (
  "Id" INTEGER PRIMARY KEY,
  "Condições Manobra" VARCHAR(29)
);

CREATE TABLE "TabAux_Metodologia" (
  "Id" INTEGER PRIMARY KEY,
  "Metodologia" VARCHAR(255)
);

CREATE TABLE "TabAux_Municipios" (
  "Id" INTEGER PRIMARY KEY,
  "Municipio" VARCHAR(255),
  "Cod_UF" INTEGER
);

CREATE INDEX "TabAux_Municipios_Cod_UF" ON "TabAux_Municipios" ("Cod_UF");

CREATE TABLE "TabAux_Nivel_Demanda" (
  "Id" INTEGER PRIMARY KEY,
  "Nivel Demanda" VARCHAR(255)
);

CREATE TABLE "TabAux_Numero_Ofertas" (
  "Id" INTEGER PRIMARY KEY,
  "Numero Ofertas" VARCHAR(255)
);

CREATE TABLE "TabAux_Orientacao_Face" (
  "Id" INTEGER PRIMARY KEY,
  "Face" VARCHAR(255)
);

CREATE TABLE "TabAux_Origem_Informacao" (
  "Id" INTEGER PRIMARY KEY,
  "Origem Informação" VARCHAR(19)
);

CREATE TABLE "TabAux_Padrao_Acabamentos" (
  "Id" INTEGER,
  "Padrão Acabamentos" VARCHAR(29),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Padrao_Acabamentos_NewId" AFTER INSERT ON "TabAux_Padrao_Acabamentos" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Padrao_Acabamentos" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Padrao_Acabamentos" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Polos_Desvalorizantes" (
  "Id" INTEGER PRIMARY KEY,
  "Nome do polo" VARCHAR(255)
);

CREATE TABLE "TabAux_Polos_Valorizantes" (
  "Id" INTEGER PRIMARY KEY,
  "Nome do polo" VARCHAR(255)
);

CREATE TABLE "TabAux_Posicao_Edificacao" (
  "Id" INTEGER PRIMARY KEY,
  "Posição" VARCHAR(255)
);

CREATE TABLE "TabAux_Profissionais" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Id_CNPJ" INTEGER,
  "CPF" VARCHAR(255),
  "Nome" VARCHAR(255),
  "CREA" VARCHAR(255),
  "Categoria" INTEGER
);

CREATE INDEX "TabAux_Profissionais_Id_CNPJ" ON "TabAux_Profissionais" ("Id_CNPJ");

CREATE TABLE "TabAux_Profissionais_Categoria" (
  "Id" INTEGER PRIMARY KEY,
  "Categoria" VARCHAR(255)
);

CREATE TABLE "TabAux_Situacao" (
  "Id" INTEGER PRIMARY KEY,
  "Situação" VARCHAR(255)
);

CREATE TABLE "TabAux_Solo_Erosao_Laminar" (
  "Id" INTEGER PRIMARY KEY,
  "Erosao" VARCHAR(29)
);

CREATE TABLE "TabAux_Solo_Fertilidade" (
  "Id" INTEGER PRIMARY KEY,
  "Fertilidade" VARCHAR(29)
);

CREATE TABLE "TabAux_Solo_Inundacao" (
  "Id" INTEGER PRIMARY KEY,
  "Inundacao" VARCHAR(29)
);

CREATE TABLE "TabAux_Solo_Permeabilidade" (
  "Id" INTEGER PRIMARY KEY,
  "Permeabilidade" VARCHAR(29)
);

CREATE TABLE "TabAux_Solo_Profundidade" (
  "Id" INTEGER PRIMARY KEY,
  "Profundidade" VARCHAR(29)
);

CREATE TABLE "TabAux_Superficie" (
  "Id" INTEGER,
  "Superficie" VARCHAR(49),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Superficie_NewId" AFTER INSERT ON "TabAux_Superficie" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Superficie" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Superficie" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Tipo_Cobertura" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Cobertura" VARCHAR(255)
);

CREATE TABLE "TabAux_Tipo_Esquadria" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Esquadrias" VARCHAR(255)
);

CREATE TABLE "TabAux_Tipo_Estrutura" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo_Estrutura" VARCHAR(29)
);

CREATE TABLE "TabAux_Tipo_Fechamento" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Fechamento" VARCHAR(255)
);

CREATE TABLE "TabAux_Tipo_Galpao" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo_Imovel" VARCHAR(29)
);

CREATE TABLE "TabAux_Tipo_Lavoura" (
  "Id" INTEGER PRIMARY KEY,
  "Lavoura" VARCHAR(29)
);

CREATE TABLE "TabAux_Tipo_Logradouro" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo de Logradouro" VARCHAR(19)
);

CREATE TABLE "TabAux_Tipo_Negocio" (
  "Id" INTEGER,
  "Tipo Negócio" VARCHAR(19),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Tipo_Negocio_NewId" AFTER INSERT ON "TabAux_Tipo_Negocio" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Tipo_Negocio" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Tipo_Negocio" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Tipo_Pastagem" (
  "Id" INTEGER PRIMARY KEY,
  "Pastagem" VARCHAR(29)
);

CREATE TABLE "TabAux_Tipo_Pavimento" (
  "Id" INTEGER PRIMARY KEY,
  "Pavimento" VARCHAR(50)
);

CREATE TABLE "TabAux_Tipo_Piso" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Piso" VARCHAR(255)
);

CREATE TABLE "TabAux_Tipo_Teto" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo Teto" VARCHAR(255)
);

CREATE TABLE "TabAux_Tipo_Unidade" (
  "Id" INTEGER,
  "Tipologia" VARCHAR(255),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Tipo_Unidade_NewId" AFTER INSERT ON "TabAux_Tipo_Unidade" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Tipo_Unidade" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Tipo_Unidade" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Tipo_Via" (
  "Id" INTEGER PRIMARY KEY,
  "Tipo_Via" VARCHAR(29)
);

CREATE TABLE "TabAux_Tipos_Imoveis" (
  "Tipo" INTEGER PRIMARY KEY,
  "Tipo_Imovel" VARCHAR(255)
);

CREATE TABLE "TabAux_Topografia" (
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  "Id" INTEGER,
  "Topografia" VARCHAR(50),
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Topografia_NewId" AFTER INSERT ON "TabAux_Topografia" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Topografia" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Topografia" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Tratamento_Logradouro" (
  "Id" INTEGER PRIMARY KEY,
  "Tratamento" VARCHAR(19)
);

CREATE TABLE "TabAux_UF" (
  "Id" INTEGER PRIMARY KEY,
  "UF" VARCHAR(2)
);

CREATE TABLE "TabAux_Uso_Predio" (
  "Id" INTEGER PRIMARY KEY,
  "Uso Prédio" VARCHAR(255)
);

CREATE TABLE "TabAux_Uso_Predominante" (
  "Id" INTEGER,
  "UsoPredominante" VARCHAR(49),
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY ("TpImovel", "Id")
);

CREATE TRIGGER "TabAux_Uso_Predominante_NewId" AFTER INSERT ON "TabAux_Uso_Predominante" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Uso_Predominante" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Uso_Predominante" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END;

CREATE TABLE "TabAux_Versao" (
  "Id" INTEGER PRIMARY KEY,
  "Version" SMALLINT,
  "Subversion" INTEGER
);

CREATE TABLE "TabAux_Vista_Panoramica" (
  "Id" INTEGER PRIMARY KEY,
  "Vista Panorâmica" VARCHAR(255)
);
