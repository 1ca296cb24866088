#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

namespace label_engine {

// One node of a template file as read: an element with its attributes in file
// order and its children, or a run of text (whitespace between elements kept).
// Writing it back gives the same bytes for the parts nobody changed.
class XmlNode {
  public:
    static std::unique_ptr<XmlNode> Element(QString name);
    static std::unique_ptr<XmlNode> Text(QString text);

    bool IsElement() const { return !is_text_; }
    const QString& Name() const { return name_; }
    const QString& TextValue() const { return name_; }

    bool Has(QStringView attribute) const;
    // The attribute's value, or def when it is absent.
    QString Attr(QStringView attribute, const QString& def = {}) const;
    double Number(QStringView attribute, double def) const;
    // Replaces the value in place, or appends the attribute.
    void SetAttr(const QString& attribute, const QString& value);
    const std::vector<std::pair<QString, QString>>& Attributes() const { return attrs_; }

    const std::vector<std::unique_ptr<XmlNode>>& Children() const { return children_; }
    XmlNode& Append(std::unique_ptr<XmlNode> child);
    // Removes node (this one's child or below) with the blank text that
    // follows it, so the file keeps one object per line; false if not found.
    bool Remove(const XmlNode* node);
    // Takes node (a child of this one) out with the blank text that follows
    // it; null if it is no child of this one.
    std::unique_ptr<XmlNode> Detach(const XmlNode* node);
    void Insert(size_t index, std::unique_ptr<XmlNode> child);
    // The element (this one or below) holding node as a child, or null.
    XmlNode* ParentOf(const XmlNode* node);
    // A deep copy.
    std::unique_ptr<XmlNode> Clone() const;
    // The first child element of that name, or null.
    XmlNode* Child(QStringView name) const;
    // The element (this one or below, depth first) whose Name attribute is name.
    XmlNode* FindByName(QStringView name);

  private:
    bool is_text_ = false;
    QString name_;  // the element's tag, or the text
    std::vector<std::pair<QString, QString>> attrs_;
    std::vector<std::unique_ptr<XmlNode>> children_;
};

// A whole file: the declaration line as read (kept) and the root element.
struct XmlDocument {
    QString declaration;  // e.g. version="1.0" encoding="utf-8" standalone="no"
    std::unique_ptr<XmlNode> root;
};

// Parses file bytes; false (and error set) when they are not well-formed XML
// with one root element, or declare a DTD (entities are never expanded).
bool ParseXml(const QByteArray& bytes, XmlDocument& doc, QString& error);
QByteArray WriteXml(const XmlDocument& doc);

}  // namespace label_engine
