#pragma once
// One analysed spectrum: a fixed number of points, each with its centre
// frequency, an amplitude from 0 to 1 and whether it was limited to 1.

#include <QMetaType>
#include <QVector>

class FrequencySpectrum
{
public:
    struct Element
    {
        double frequency = 0;
        double amplitude = 0;
        double phase = 0;      // never computed
        bool clipped = false;  // the amplitude exceeded 1 before it was limited
    };

    explicit FrequencySpectrum(int numPoints = 0) : m_elements(numPoints) {}

    void reset() { m_elements.fill(Element()); }
    int count() const { return m_elements.size(); }
    Element &operator[](int index) { return m_elements[index]; }
    const Element &operator[](int index) const { return m_elements[index]; }

    using iterator = QVector<Element>::iterator;
    using const_iterator = QVector<Element>::const_iterator;
    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

private:
    QVector<Element> m_elements;
};

Q_DECLARE_METATYPE(FrequencySpectrum)
