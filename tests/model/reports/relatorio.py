#!/usr/bin/python3
"""Reads back a model report workbook with openpyxl and checks what a reader of it relies on.

  relatorio.py <path> calculado|sem_calculo <Nd> <NdConsid> <primeira linha considerada> [<DP Regressão>]
Exits non-zero with the failed check on stderr.
"""
import sys

import openpyxl

path, modo, nd, ndc, primeira = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
dp = float(sys.argv[6]) if len(sys.argv) > 6 else None
calc = modo == 'calculado'
wb = openpyxl.load_workbook(path)
falhas = []


def check(cond, texto):
    if not cond:
        falhas.append(texto)


def sem_espacos(v):
    # R1C1 references are absolute: "$C$4" reads as C4 here.
    return str(v).replace(' ', '').replace('$', '') if v is not None else None


check(wb.sheetnames == ['Modelo', 'Resultados', 'Variáveis', 'Dados', 'Residuos', 'Aderência', 'Estimativas',
                        'NBR 14653'], 'sheet names %r' % wb.sheetnames)

ws = wb['Modelo']
check(ws['A1'].value == 'Modelo do Vantro', 'A1')
check(ws['A1'].font.b and ws['A1'].font.sz == 14, 'title style')
check('A1:G1' in [str(r) for r in ws.merged_cells.ranges], 'merge A1:G1')
check(ws['B4'].value == 'Vendas', 'model name %r' % ws['B4'].value)
check(ws['B15'].value == nd and ws['B16'].value == ndc and ws['B17'].value == 5, 'counts')
check(ws['B6'].value in (None, ''), 'unknown area gives an empty text')
check((ws['A18'].value == 'Variáveis utilizadas:') == calc, 'A18')
if calc:
    check(ws['B18'].value == 3, 'NvConsid')
    check(ws['B20'].value == 'Regressão ', 'B20')
    check(abs(ws['B22'].value - ws['B21'].value ** 2) < 1e-12, 'determination')
    check(str(ws['B25'].value).startswith('[ '), 'normality text %r' % ws['B25'].value)
    check('B25:E25' in [str(r) for r in ws.merged_cells.ranges], 'merge B25:E25')
    check(ws['A25'].fill.fgColor.rgb.endswith('FFCC99'), 'highlight fill')

ws = wb['Resultados']
if calc:
    nomes = [ws.cell(r, 2).value for r in (4, 5, 6)]
    check(nomes == ['Área', 'Quartos', 'Preço'], 'regression rows %r' % nomes)
    check(ws['I6'].value == 'ln(y)' and ws['I4'].value == 'x^0,50' and ws['I5'].value == 'x',
          'transformations %r' % [ws['I4'].value, ws['I5'].value, ws['I6'].value])
    check(ws['B8'].value == 'Análise da Variância', 'anova title')
    check('B8:F8' in [str(r) for r in ws.merged_cells.ranges], 'anova merge')
    check(ws['D10'].value == 2 and ws['D11'].value == ndc - 3 and ws['D12'].value == ndc - 1, 'degrees of freedom')
    check(abs(ws['H4'].value - 2.0) < 1e-9, 'significance of Área %r' % ws['H4'].value)
else:
    check(ws.max_row <= 1 and ws['B3'].value is None, 'uncalculated results sheet is empty')

ws = wb['Variáveis']
check([ws.cell(r, 2).value for r in range(4, 9)] == ['Área', 'Quartos', 'Endereço', 'Idade', 'Preço'], 'variables')
check(ws['C6'].value == 'Texto' and ws['C4'].value == 'Numérica', 'type names')
check(ws['D8'].value == 'Dependente' and ws['D5'].value == 'Qualitativa (Códigos Alocados)', 'classifications')
check(ws['F7'].value == 'não' and ws['F4'].value == 'sim', 'enabled')

ws = wb['Dados']
check(ws.cell(2, 4).value == 'Endereço', 'data header')
check(ws.cell(5, 4).value == 'Rua 1' and ws.cell(5, 2).value == 1200, 'data row 1')
check(ws.cell(5, 5).value == 5 and ws.cell(5, 6).value == 310, 'numeric values stay aligned past the text')
check(ws.cell(nd + 4, 2).value is not None and ws.cell(nd + 5, 2).value is None, 'every data row')

ws = wb['Residuos']
check(ws['B2'].value == 'Dado' and ws['G2'].value == 'Res. / DP', 'residual header')
charts = ws._charts
if calc:
    check(ws['B4'].value == primeira, 'first considered row number %r' % ws['B4'].value)
    check(sem_espacos(ws['E4'].value) == '=C4-D4', 'residual formula %r' % ws['E4'].value)
    check(sem_espacos(ws['F4'].value) == '=(C4-D4)/C4', 'relative residual %r' % ws['F4'].value)
    # Over the standard deviation as "Modelo" stores it, every digit of it.
    g = sem_espacos(ws['G4'].value)
    check(g == '=(C4-D4)/Modelo!B23', 'standardised residual %r' % ws['G4'].value)
    if dp is not None:
        check(wb['Modelo']['B23'].value == dp, 'standard deviation %r, not %r' % (wb['Modelo']['B23'].value, dp))
    check(ws.cell(ndc + 3, 2).value is not None and ws.cell(ndc + 4, 2).value is None, 'residual rows')
    check(len(charts) == 1, 'residual chart')
    # The chart's cached points are the cells' values, as a program that does not recalculate
    # draws them.
    if charts:
        valores = openpyxl.load_workbook(path, data_only=True)['Residuos']
        celulas = [valores.cell(4 + i, 7).value for i in range(ndc)]
        cache = charts[0].series[0].yVal.numRef.numCache
        pontos = {p.idx: p.v for p in cache.pt} if cache is not None else {}
        check(any(celulas) and len(pontos) == ndc and
              all(abs(pontos.get(i, float('nan')) - c) <= 1e-12 * abs(c) for i, c in enumerate(celulas)),
              'residual chart caches %r for the cells %r' % (pontos, celulas))
else:
    check(ws['B4'].value is None and not charts, 'no residual table without a calculation')

ws = wb['Aderência']
check([ws['B2'].value, ws['C2'].value, ws['D2'].value] == ['Dado', 'Observado', 'Estimado'], 'fit header')
if calc:
    check(ws['B4'].value == primeira, 'fit numbering')
    obs, est = ws['C4'].value, ws['D4'].value
    check(obs > 100 and abs(est / obs - 1) < 0.5, 'fit values in the dependent units %r %r' % (obs, est))
    check(len(ws._charts) == 1, 'fit chart')
    if ws._charts:
        s = ws._charts[0].series[0]
        check(s.trendline is not None and s.trendline.trendlineType == 'linear', 'trend line')
else:
    check(ws['B4'].value is None and not ws._charts, 'fit sheet without a calculation')

ws = wb['Estimativas']
check(ws.cell(2, 2).value == 'Área' and ws.cell(5, 2).value == 1000, 'estimates row')
if calc:
    check(ws.cell(2, 7).value == 'Vr. Médio', 'estimate header')
    v, lo, hi = ws.cell(5, 7).value, ws.cell(5, 8).value, ws.cell(5, 9).value
    check(v is not None and lo < v < hi and v > 100, 'estimate and interval %r %r %r' % (v, lo, hi))
    # The item's price is its estimate, as the projection window shows it.
    check(ws.cell(2, 6).value == 'Preço' and ws.cell(5, 6).value == v, 'item price %r' % ws.cell(5, 6).value)
else:
    check(ws.cell(2, 7).value is None and ws.cell(5, 7).value is None, 'no estimates without a calculation')

ws = wb['NBR 14653']
check(ws['B3'].value == 'Item' and ws['G3'].value == 'Pontos obtidos', 'grading header')
check(sem_espacos(ws['G14'].value).upper() == '=SUM(G5:G10)', 'sum formula %r' % ws['G14'].value)
check(ws['G5'].value == 0 and ws['G7'].value == 0 and ws['G8'].value == 0, 'appraiser items')
check(ws['D9'].number_format == '0%' and ws['D9'].value == 0.1, 'threshold format')
check('C16:F16' in [str(r) for r in ws.merged_cells.ranges] or 'B16:F16' in [str(r) for r in ws.merged_cells.ranges],
      'merge 16')
check(ws['G16'].value in (None, ''), 'degree left to the appraiser')
pontos = [ws['G6'].value, ws['G9'].value, ws['G10'].value]
print('pontos', pontos)
if not calc:
    check(pontos == [0, 0, 0], 'uncalculated grading %r' % pontos)

if falhas:
    sys.stderr.write('\n'.join(falhas) + '\n')
    sys.exit(1)
