#pragma once
// The twelve photo effects: colour matrices, gamma, threshold, flips and quarter turns, each a
// pure function of the image so the worker can run it on a copy.

#include <QImage>

namespace fotos {

enum Efeito : int {
    ID_CONTRASTE = 32552,
    ID_MENOS_BRILHO = 32553,
    ID_VIRAR = 32554,
    ID_GAMMA = 32555,
    ID_TONS_DE_CINZA = 32556,
    ID_MAIS_BRILHO = 32557,
    ID_GIRAR_ESQUERDA = 32558,
    ID_ESPELHO = 32560,
    ID_NEGATIVO = 32561,
    ID_GIRAR_DIREITA = 32562,
    ID_NITIDEZ = 32563,
    ID_PSEUDO_SEGMENTACAO = 32564,
};

// The effect commands, in id order (32559 is none of them).
inline constexpr int kEfeitos[] = {ID_CONTRASTE,      ID_MENOS_BRILHO, ID_VIRAR,    ID_GAMMA,
                                   ID_TONS_DE_CINZA,  ID_MAIS_BRILHO,  ID_GIRAR_ESQUERDA,
                                   ID_ESPELHO,        ID_NEGATIVO,     ID_GIRAR_DIREITA,
                                   ID_NITIDEZ,        ID_PSEUDO_SEGMENTACAO};

bool EhEfeito(int id);

// A colour matrix: rows for the inputs R, G, B, A and the constant 1, columns for the outputs
// R, G, B, A, w; colours are row vectors with components from 0 to 1.
using MatrizCor = float[5][5];

// The effect applied to a 32-bit copy of the image: `parametro` is the gamma in thousandths
// (32555) or the threshold level 0 to 255 (32564). A null image when the copy could not be
// made, the gamma is not above 0 or the id is no effect: the caller then changes nothing.
QImage AplicarEfeito(const QImage& imagem, int efeito, int parametro);

} // namespace fotos
