#!/usr/bin/python3
"""Sibling model files for the tests, written and read from the published layouts alone.

  irmaos.py fixtures <folder>     writes the sample files into the folder
  irmaos.py ler <path> mlk|tdx    prints the fields the export tests check, as JSON
"""
import json
import struct
import sys

LAYOUT = {
    # header, record, projection record, variables, offsets
    'bvr': dict(cab=144576, reg=1880, proj=0, nvar=30, nome=20, autor=71, desc=102, data=303, tip=316,
                senha=1048, prot=1061, tsenha=1064, nomevar=1072, descvar=2002, cresc=20368, classif=20488,
                dec=20728, vinc=20976, unit=20980, calc=20984, transf=20988, ne=32988, nesel=32992, nvnum=32996,
                nd=33000, dep=33008, habil=33012, dist=33132, outl=34332, metodo=34732, t=34736, coef=58736,
                creg=82736, cest=83536, dw=84336, dpreg=85136, dpest=85936, sig=86736, f=110736, sigm=111536,
                elast=112368, opc=136368, rres=240, rtext=[(1040, 50), (1142, 50), (1091, 25), (1168, 50)],
                rexcl=1230),
    'mlk': dict(cab=353072, reg=2056, proj=1264, nvar=40, nome=20, autor=101, desc=152, data=353, tip=364,
                senha=1096, prot=1109, tsenha=1112, nomevar=1120, descvar=2360, cresc=27080, classif=27240,
                dec=27560, vinc=27904, unit=27908, calc=28104, transf=28108, ne=44108, nesel=44112, nvnum=44116,
                nd=44120, ndc=44124, nproj=44128, dep=44132, habil=44136, dist=44296, outl=45496, metodo=45896,
                t=45904, coef=77904, creg=109904, cest=110704, dw=111504, dpreg=143504, dpest=144304, sig=145104,
                f=177104, sigm=177904, elast=178704, cont=210864, valid=211056, opc=274744, rres=320,
                rtext=[(1120, 50), (1171, 50), (1222, 30), (1253, 50), (1304, 30)], rexcl=1346, rcora=1452,
                rcorb=1612, rtipo=1892, ptext=[(344, 50), (395, 50), (446, 30)], pcora=616, pcorb=788),
    'tdx': dict(cab=583248, reg=2512, proj=1728, nvar=60, nome=20, autor=101, desc=152, data=353, tip=364,
                senha=1096, prot=1109, tsenha=1112, nomevar=1120, descvar=2980, cresc=40060, classif=40300,
                dec=40780, vinc=41284, unit=41288, calc=41560, transf=41564, ne=65564, nesel=65568, nvnum=65572,
                nd=65576, ndc=65580, nproj=65584, dep=65588, habil=65592, dist=65832, outl=67032, metodo=67432,
                t=67440, coef=115440, creg=163440, cest=164240, dw=165040, dpreg=213040, dpest=213840,
                sig=214640, f=262640, sigm=263440, elast=264240, valid=408240, opc=408280, rres=480,
                rtext=[(1280, 50), (1331, 50), (1382, 30), (1413, 50), (1464, 30)], rexcl=1506, rcora=1612,
                rcorb=1852, rtipo=2272, ptext=[(504, 50), (555, 50), (606, 30)], pcora=776, pcorb=1028),
}


def put(buf, off, fmt, *v):
    struct.pack_into('<' + fmt, buf, off, *v)


def text(buf, off, s):
    b = s.encode('cp1252')
    buf[off:off + len(b)] = b


def get(buf, off, fmt):
    return struct.unpack_from('<' + fmt, buf, off)[0]


def gettext(buf, off, width):
    raw = bytes(buf[off:off + width])
    return raw.split(b'\0', 1)[0].decode('cp1252')


# The sample model: three numeric variables (area, rooms, price the dependent), four rows (the
# second left out), two listed models of which the second is selected.
NOMES = ['Área', 'Quartos', 'Preço']
VALORES = [[1200.0, 3.0, 310.0], [850.0, 2.0, 205.0], [2100.0, 4.0, 545.0], [1500.0, 3.0, 390.0]]
TEXTOS = [['Rua A', 'Apto 1', 'Praça', 'João', '5551'], ['Rua B', '', 'Centro', 'Ana', ''],
          ['Rua C', 'Casa', 'Sul', 'Rui', '5553'], ['Rua D', '', 'Norte', 'Eva', '']]


def amostra(L, tag, codigo, calculado=True, protegido=False, nvnum=3, habil=(1, 1, 1)):
    b = bytearray(L['cab'])
    text(b, 0, tag)
    text(b, 12, codigo)
    text(b, L['nome'], 'Vendas convertidas')
    text(b, L['autor'], 'Avaliador')
    text(b, L['desc'], 'Amostra de teste')
    text(b, L['data'], '01/02/2020')
    put(b, L['tip'], 'i', 2)
    if protegido:
        text(b, L['senha'], 'segredo')
        b[L['prot']] = 1
        put(b, L['tsenha'], 'i', 1)
    for v in range(3):
        text(b, L['nomevar'] + 31 * v, NOMES[v])
        text(b, L['descvar'] + 601 * v, 'Descrição ' + NOMES[v])
        put(b, L['cresc'] + 4 * v, 'i', v)
        put(b, L['classif'] + 4 * v, 'i', [5, 3, 1][v])
        put(b, L['dec'] + 4 * v, 'i', 2)
        put(b, L['habil'] + 4 * v, 'i', habil[v])
        if 'cont' in L:
            put(b, L['cont'] + 4 * v, 'i', 1)
    put(b, L['vinc'], 'i', 0)
    b[L['unit']] = 1
    put(b, L['ne'], 'i', 2 if calculado else 0)
    put(b, L['nesel'], 'i', 1 if calculado else 0)
    put(b, L['nvnum'], 'i', nvnum)
    put(b, L['nd'], 'i', 4)
    if 'ndc' in L:
        put(b, L['ndc'], 'i', 3)
        put(b, L['nproj'], 'i', 1)
    put(b, L['dep'], 'i', 2)
    put(b, L['metodo'], 'i', -1)
    put(b, L['opc'], 'i', 3)
    for k in range(10):
        b[L['opc'] + 12 + k] = 1 if k < 4 else 0
    if calculado:
        put(b, L['calc'], 'i', 1)
        for k in range(2):
            for j in range(3):
                put(b, L['dist'] + 400 * j + 4 * k, 'i', [68, 90, 95][j])
            put(b, L['creg'] + 8 * k, 'd', 0.9 + 0.01 * k)
            put(b, L['dpreg'] + 8 * k, 'd', 0.1 + k)
            put(b, L['f'] + 8 * k, 'd', 50.0 + k)
            put(b, L['sigm'] + 8 * k, 'd', 0.999)
            for v in range(3):
                put(b, L['transf'] + 400 * v + 4 * k, 'i', [3, 1, 3][v])
                put(b, L['coef'] + 800 * v + 8 * k, 'd', 10.0 * (v + 1) + k)
                put(b, L['t'] + 800 * v + 8 * k, 'd', 2.0 + v)
                put(b, L['sig'] + 800 * v + 8 * k, 'd', 95.0 + v)
                put(b, L['elast'] + 800 * v + 8 * k, 'd', 0.0 if v == 2 else 50.0)
    recs = bytearray()
    for r in range(4):
        rec = bytearray(L['reg'])
        for v in range(3):
            put(rec, 8 * v, 'd', VALORES[r][v])
        for k, (off, _) in enumerate(L['rtext']):
            text(rec, off, TEXTOS[r][k])
        rec[L['rexcl']] = 1 if r == 1 else 0
        if calculado and r != 1:
            put(rec, L['rres'] + 8, 'd', 0.01 * (r + 1))
        recs += rec
    if L['proj']:
        rec = bytearray(L['proj'])
        for v in range(3):
            put(rec, 8 * v, 'd', [1000.0, 3.0, 0.0][v])
        for k, (off, _) in enumerate(L['ptext']):
            text(rec, off, ['Rua P', 'Apto 9', 'Leste'][k])
        recs += rec
    return bytes(b) + bytes(recs)


def fixtures(pasta):
    mlk, bvr = LAYOUT['mlk'], LAYOUT['bvr']
    arquivos = {
        'casa.mlk': amostra(mlk, 'Melkon 1.92', '09664'),
        'protegido.mlk': amostra(mlk, 'Melkon 1.92', '09664', protegido=True),
        'nao_calculado.mlk': amostra(mlk, 'Melkon 1.92', '09664', calculado=False),
        'bravel54.bvr': amostra(bvr, 'Bravel 5.4', '09663'),
        'bravel56.bvr': amostra(mlk, 'Bravel 5.6', '09663'),
        'bravel4.bvr': amostra(bvr, 'Bravel 4.0', '00000'),
        'versao2.mlk': amostra(mlk, 'Melkon 2.00', '09664'),
        'danificado.bvr': b'HEADERTS-Bravel\0' + bytes(200),
        'outro.mlk': b'Nenhum modelo aqui, apenas texto.\n' * 4,
        'capacidade.mlk': amostra(mlk, 'Melkon 1.92', '09664', nvnum=41),
        'dependente_fora.mlk': amostra(mlk, 'Melkon 1.92', '09664', calculado=False, habil=(1, 1, 0)),
    }
    completo = amostra(mlk, 'Melkon 1.92', '09664')
    arquivos['truncado.mlk'] = completo[:mlk['cab'] + mlk['reg'] + 100]
    for nome, dados in arquivos.items():
        with open(pasta + '/' + nome, 'wb') as f:
            f.write(dados)


def ler(path, fmt):
    L = LAYOUT[fmt]
    b = open(path, 'rb').read()
    nvnum, nd, nproj = get(b, L['nvnum'], 'i'), get(b, L['nd'], 'i'), get(b, L['nproj'], 'i')
    ne = get(b, L['ne'], 'i')
    m = min(ne, 100)
    out = {
        'tamanho': len(b), 'tag': b[0:12].decode('latin-1'), 'codigo': b[12:18].decode('latin-1'),
        'titulo': b[765:800].split(b'\0', 1)[0].hex(), 'nome': gettext(b, L['nome'], 81),
        'autor': gettext(b, L['autor'], 51), 'data': b[L['data']:L['data'] + 11].decode('cp1252'),
        'tipologia': get(b, L['tip'], 'i'), 'senha': gettext(b, L['senha'], 13), 'protegido': b[L['prot']],
        'tipoSenha': get(b, L['tsenha'], 'i'), 'calculado': get(b, L['calc'], 'i'), 'ne': ne,
        'neSelec': get(b, L['nesel'], 'i'), 'nvNum': nvnum, 'nd': nd, 'ndConsid': get(b, L['ndc'], 'i'),
        'nProj': nproj, 'dependente': get(b, L['dep'], 'i'), 'metodo': get(b, L['metodo'], 'i'),
        'vinculada': get(b, L['vinc'], 'i'), 'unitario': b[L['unit']],
        'dwCelula': get(b, L['dw'] + 800 * (nvnum - 1) + 8 * min(get(b, L['nesel'], 'i'), 99), 'd'),
        'constantes': [get(b, o, 'i') for o in (1068, 1072, 1076, 1080)] + [b[1092], b[1093]],
        'opcoes': [get(b, L['opc'], 'i'), b[L['opc'] + 11]] + list(b[L['opc'] + 12:L['opc'] + 23]),
        'variaveis': [], 'linhas': [], 'projecao': [],
    }
    if 'cont' in L:
        out['continua'] = [get(b, L['cont'] + 4 * n, 'i') for n in range(nvnum)]
    for n in range(nvnum):
        out['variaveis'].append({
            'nome': gettext(b, L['nomevar'] + 31 * n, 31), 'classif': get(b, L['classif'] + 4 * n, 'i'),
            'habil': get(b, L['habil'] + 4 * n, 'i'),
            'codigos': [get(b, L['transf'] + 400 * n + 4 * k, 'i') for k in range(m)],
            'coef': [get(b, L['coef'] + 800 * n + 8 * k, 'd') for k in range(m)],
            't': [get(b, L['t'] + 800 * n + 8 * k, 'd') for k in range(m)],
            'elast': [get(b, L['elast'] + 800 * n + 8 * k, 'd') for k in range(m)],
        })
    base = L['cab']
    for r in range(nd):
        rec = b[base + r * L['reg']: base + (r + 1) * L['reg']]
        out['linhas'].append({
            'valores': [get(rec, 8 * n, 'd') for n in range(nvnum)],
            'residuos': [get(rec, L['rres'] + 8 * k, 'd') for k in range(m)],
            'textos': [gettext(rec, o, w + 1) for o, w in L['rtext']],
            'excluida': rec[L['rexcl']], 'tipo': get(rec, L['rtipo'], 'i'),
            'cores': [get(rec, L['rcora'], 'i'), get(rec, L['rcorb'], 'i')],
        })
    base += nd * L['reg']
    for p in range(nproj):
        rec = b[base + p * L['proj']: base + (p + 1) * L['proj']]
        out['projecao'].append({
            'valores': [get(rec, 8 * s, 'd') for s in range(nvnum + 3)],
            'textos': [gettext(rec, o, w + 1) for o, w in L['ptext']],
            'cores': [get(rec, L['pcora'] + 4 * (nvnum + 2), 'i'), get(rec, L['pcorb'] + 4 * (nvnum + 2), 'i')],
        })
    print(json.dumps(out))


if __name__ == '__main__':
    if sys.argv[1] == 'fixtures':
        fixtures(sys.argv[2])
    else:
        ler(sys.argv[2], sys.argv[3])
