/*
 * Computes each photo effect on a 32-bit copy, leaving the source image untouched. AplicarEfeito
 * handles flips, turns, gamma and threshold directly; what remains goes through matrizDe, which
 * fills a 5 by 5 colour matrix that is then multiplied with every pixel. Results are rounded and
 * clamped to 0 to 255 by canal.
 */
#include "EfeitosFoto.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace fotos {

namespace {

// Scales around mid grey: the offset (1 - c) / 2 keeps 0.5 where it is. With c = 1.6 the offset is
// -0.3, so 0.5 stays 0.5, 0.75 becomes 0.9 and anything up to 0.1875 ends at 0.
void contraste(MatrizCor& m, double c)
{
    const float t = float((1.0 - c) / 2.0);
    for (int i = 0; i < 3; ++i) {
        m[i][i] = float(c);
        m[4][i] = t;
    }
}

// The offset is a fraction of full intensity: 0.2 adds 51 levels, so 100 becomes 151 and 230 is
// clamped to 255.
void brilho(MatrizCor& m, float b)
{
    for (int i = 0; i < 3; ++i)
        m[4][i] = b;
}

// Fills the matrix of a colour-matrix effect; false for the other effects.
bool matrizDe(int efeito, MatrizCor& m)
{
    // Starts from the identity, so what an effect does not set, alpha included, passes through
    // unchanged.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            m[r][c] = r == c ? 1.f : 0.f;
    switch (efeito) {
    case ID_CONTRASTE:
        contraste(m, 1.6);
        return true;
    case ID_NITIDEZ:
        contraste(m, 1.2);
        return true;
    case ID_MAIS_BRILHO:
        brilho(m, 0.2f);
        return true;
    case ID_MENOS_BRILHO:
        brilho(m, -0.2f);
        return true;
    case ID_TONS_DE_CINZA: {
        const float pesos[3] = {0.299f, 0.587f, 0.114f};
        // All three output columns get the same weights, hence equal channels. The weights add up
        // to 1, so white stays white; pure red becomes 76 in each channel.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = pesos[r];
        return true;
    }
    case ID_NEGATIVO:
        for (int i = 0; i < 3; ++i) {
            // Gives 1 - v for each colour: 200 becomes 55.
            m[i][i] = -1.f;
            m[4][i] = 1.f;
        }
        return true;
    default:
        return false;
    }
}

int canal(float v)
{
    return std::clamp(int(std::lround(v * 255.f)), 0, 255);
}

// Runs f(r, g, b, a) -> QRgb over every pixel of an ARGB32 image in place.
template <class F>
void porPixel(QImage& img, F f)
{
    for (int y = 0; y < img.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            linha[x] = f(linha[x]);
    }
}

} // namespace

bool EhEfeito(int id)
{
    return std::find(std::begin(kEfeitos), std::end(kEfeitos), id) != std::end(kEfeitos);
}

QImage AplicarEfeito(const QImage& imagem, int efeito, int parametro)
{
    if (!EhEfeito(efeito) || imagem.isNull())
        return QImage();
    // A gamma that is no positive factor changes nothing, but still makes a step of the history.
    if (efeito == ID_GAMMA && parametro <= 0)
        return imagem.copy();
    // porPixel reads each line as QRgb values, which needs this format, with colours not
    // premultiplied by alpha.
    QImage img = imagem.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return QImage();
    // convertToFormat shares the data when the format already matches: detach before writing.
    img.detach();
    // Without a buffer of its own the copy must not be written: the caller's image would change
    // with it.
    if (img.isNull() || img.constBits() == imagem.constBits())
        return QImage();

    switch (efeito) {
    case ID_VIRAR:
        return img.mirrored(false, true);
    case ID_ESPELHO:
        return img.mirrored(true, false);
    case ID_GIRAR_DIREITA:
        // Clockwise, as y grows downwards in Qt; width and height change places.
        return img.transformed(QTransform().rotate(90));
    case ID_GIRAR_ESQUERDA:
        return img.transformed(QTransform().rotate(-90));
    case ID_GAMMA: {
        // Thousandths: 500 is the exponent 0.5, which lifts level 64 to 128. Levels 0 and 255 stay
        // put for any positive gamma.
        const double gamma = parametro / 1000.0;
        int tabela[256];
        for (int i = 0; i < 256; ++i)
            tabela[i] = std::clamp(int(std::lround(255.0 * std::pow(i / 255.0, gamma))), 0, 255);
        porPixel(img, [&](QRgb p) {
            return qRgba(tabela[qRed(p)], tabela[qGreen(p)], tabela[qBlue(p)], qAlpha(p));
        });
        return img;
    }
    case ID_PSEUDO_SEGMENTACAO: {
        // A channel above level/255 goes to full intensity, any other to 0.
        const int nivel = std::clamp(parametro, 0, 255);
        // Strictly above: at level 128, 128 goes to 0 and 129 to 255. Level 255 turns every
        // channel to 0.
        auto corte = [nivel](int c) { return c > nivel ? 255 : 0; };
        porPixel(img, [&](QRgb p) { return qRgba(corte(qRed(p)), corte(qGreen(p)), corte(qBlue(p)), qAlpha(p)); });
        return img;
    }
    default:
        break;
    }

    MatrizCor m;
    if (!matrizDe(efeito, m))
        return QImage();
    porPixel(img, [&m](QRgb p) {
        const float in[5] = {qRed(p) / 255.f, qGreen(p) / 255.f, qBlue(p) / 255.f, qAlpha(p) / 255.f, 1.f};
        float out[4];
        // Row vector times matrix; the fifth output column is not needed for a pixel.
        for (int c = 0; c < 4; ++c) {
            float s = 0.f;
            for (int r = 0; r < 5; ++r)
                s += in[r] * m[r][c];
            out[c] = s;
        }
        return qRgba(canal(out[0]), canal(out[1]), canal(out[2]), canal(out[3]));
    });
    return img;
}

} // namespace fotos
