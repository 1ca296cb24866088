/*
 * Builds an editable tree of XML elements and text runs from file bytes and writes it back, so
 * parts nobody changed come out as they went in. ParseXml drives a QXmlStreamReader with a stack
 * of open elements. Each start tag becomes an element appended under the top of the stack, or
 * becomes the root. Each character run becomes a text child, and each end tag pops the stack.
 * Callers edit the tree through attribute lookup, Append, Insert, Detach and Remove, and WriteXml
 * writes the kept declaration and then walks the tree recursively. Nodes own their children
 * through unique_ptr, so Detach hands ownership to the caller and Clone gives an independent deep
 * copy.
 */
#include "label_engine/xml_node.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace label_engine {

std::unique_ptr<XmlNode> XmlNode::Element(QString name) {
    auto node = std::make_unique<XmlNode>();
    node->name_ = std::move(name);
    return node;
}

// Text nodes keep their content in name_. This is why Child, FindByName and Detach's blank-text
// check test IsElement before treating name_ as a tag.
std::unique_ptr<XmlNode> XmlNode::Text(QString text) {
    auto node = std::make_unique<XmlNode>();
    node->is_text_ = true;
    node->name_ = std::move(text);
    return node;
}

bool XmlNode::Has(QStringView attribute) const {
    for (const auto& [name, value] : attrs_) {
        if (name == attribute) {
            return true;
        }
    }
    return false;
}

QString XmlNode::Attr(QStringView attribute, const QString& def) const {
    for (const auto& [name, value] : attrs_) {
        if (name == attribute) {
            return value;
        }
    }
    return def;
}

double XmlNode::Number(QStringView attribute, double def) const {
    bool ok = false;
    const double v = Attr(attribute).toDouble(&ok);
    return ok ? v : def;
}

// A value is updated in its existing slot, so changing one attribute keeps the element's
// attributes in file order when it is written out.
void XmlNode::SetAttr(const QString& attribute, const QString& value) {
    for (auto& [name, old] : attrs_) {
        if (name == attribute) {
            old = value;
            return;
        }
    }
    attrs_.emplace_back(attribute, value);
}

XmlNode& XmlNode::Append(std::unique_ptr<XmlNode> child) {
    children_.push_back(std::move(child));
    return *children_.back();
}

// Searches the whole subtree below this node for the parent, then lets that parent detach the
// node. The detached node is destroyed when the returned unique_ptr is dropped. Passing this node
// itself finds no parent and returns false.
bool XmlNode::Remove(const XmlNode* node) {
    XmlNode* parent = ParentOf(node);
    return parent != nullptr && parent->Detach(node) != nullptr;
}

std::unique_ptr<XmlNode> XmlNode::Detach(const XmlNode* node) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == node) {
            // The node is moved out before the erase, so the erased slot holds null and the node
            // survives in taken.
            std::unique_ptr<XmlNode> taken = std::move(children_[i]);
            // A following sibling made only of whitespace (the line break and indentation before
            // the next element) goes too. For example, children [A, "\n  ", B] without A become
            // [B]. blank_after adds 0 or 1 to the end of the erased range.
            const bool blank_after = i + 1 < children_.size() && !children_[i + 1]->IsElement() &&
                                     children_[i + 1]->name_.trimmed().isEmpty();
            children_.erase(children_.begin() + long(i),
                            children_.begin() + long(i) + 1 + blank_after);
            return taken;
        }
    }
    return nullptr;
}

void XmlNode::Insert(size_t index, std::unique_ptr<XmlNode> child) {
    // An index past the end is clamped, so any index of at least Children().size() appends.
    children_.insert(children_.begin() + long(std::min(index, children_.size())), std::move(child));
}

// Depth first over descendants: returns the first node that has node as a direct child. The
// recursion depth follows the tree depth, which ParseXml caps.
XmlNode* XmlNode::ParentOf(const XmlNode* node) {
    for (const auto& c : children_) {
        if (c.get() == node) {
            return this;
        }
        if (XmlNode* found = c->ParentOf(node)) {
            return found;
        }
    }
    return nullptr;
}

std::unique_ptr<XmlNode> XmlNode::Clone() const {
    auto copy = std::make_unique<XmlNode>();
    copy->is_text_ = is_text_;
    copy->name_ = name_;
    copy->attrs_ = attrs_;
    for (const auto& c : children_) {
        copy->children_.push_back(c->Clone());
    }
    return copy;
}

XmlNode* XmlNode::Child(QStringView name) const {
    for (const auto& c : children_) {
        if (c->IsElement() && c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

// Pre-order search that includes this node, so the first element in document order whose Name
// attribute matches wins. Text nodes are never returned.
XmlNode* XmlNode::FindByName(QStringView name) {
    if (IsElement() && Attr(u"Name") == name) {
        return this;
    }
    for (const auto& c : children_) {
        if (XmlNode* found = c->FindByName(name)) {
            return found;
        }
    }
    return nullptr;
}

namespace {

// The limit on open elements while parsing: when 200 are open, the next start tag fails. This
// keeps the recursion in ParentOf, Clone, FindByName and WriteNode bounded.
constexpr size_t kMaxDepth = 200;

}  // namespace

bool ParseXml(const QByteArray& bytes, XmlDocument& doc, QString& error) {
    QXmlStreamReader reader(bytes);
    std::vector<XmlNode*> open;
    std::unique_ptr<XmlNode> root;
    QString declaration;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument:
                // Without an XML declaration the version is empty, so declaration stays empty and
                // WriteXml writes its default line.
                if (reader.documentVersion().isEmpty()) {
                    break;  // no declaration: the writer puts the usual one
                }
                declaration = QString("version=\"%1\"").arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty()) {
                    declaration += QString(" encoding=\"%1\"").arg(reader.documentEncoding());
                }
                if (reader.isStandaloneDocument()) {
                    declaration += " standalone=\"yes\"";
                } else if (bytes.left(200).contains("standalone=\"no\"")) {
                    declaration += " standalone=\"no\"";
                }
                break;
            case QXmlStreamReader::StartElement: {
                auto node = XmlNode::Element(reader.name().toString());
                for (const QXmlStreamAttribute& a : reader.attributes()) {
                    node->SetAttr(a.qualifiedName().toString(), a.value().toString());
                }
                // raw is taken before node is moved away; it stays valid because the tree owns the
                // node from here on.
                XmlNode* raw = node.get();
                if (open.size() >= kMaxDepth) {
                    // Reading, writing and searching recurse; a template is never this deep.
                    error = "elements nested too deep";
                    return false;
                }
                // With nothing open, this start tag is top-level: the first becomes the root, and
                // a second one fails.
                if (open.empty()) {
                    if (root) {
                        error = "more than one root element";
                        return false;
                    }
                    root = std::move(node);
                } else {
                    open.back()->Append(std::move(node));
                }
                open.push_back(raw);
                break;
            }
            case QXmlStreamReader::DTD:
                // Entity declarations can make a small file expand to
                // gigabytes; a template never needs them.
                error = "объявления DTD (<!DOCTYPE ...>) в шаблоне не допускаются";
                return false;
            case QXmlStreamReader::EndElement:
                open.pop_back();
                break;
            case QXmlStreamReader::Characters:
                // Text outside the root is dropped because no element is open. Inside an element,
                // each run, indentation included, becomes a text node, so the layout is written
                // back as read.
                if (!open.empty()) {
                    open.back()->Append(XmlNode::Text(reader.text().toString()));
                }
                break;
            // Other tokens, such as comments and processing instructions, are not stored and so do
            // not appear in the written file.
            default:
                break;
        }
    }
    // doc is assigned only after these checks, so any failure leaves it as the caller passed it.
    if (reader.hasError() || !root) {
        error = reader.hasError() ? reader.errorString() : QString("no root element");
        return false;
    }
    doc.declaration = declaration;
    doc.root = std::move(root);
    return true;
}

namespace {

void WriteNode(QXmlStreamWriter& w, const XmlNode& node) {
    if (!node.IsElement()) {
        // A carriage return read from "&#13;" goes back as one: written raw,
        // the next read would make it a line feed.
        const QStringList parts = node.TextValue().split('\r');
        // For example, "a\rb" splits into "a" and "b" and is written as a&#13;b.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                w.writeEntityReference("#13");
            }
            w.writeCharacters(parts[i]);
        }
        return;
    }
    // An element without children, text included, is written self-closing, so <a></a> comes back
    // as <a/>.
    if (node.Children().empty()) {
        w.writeEmptyElement(node.Name());
    } else {
        w.writeStartElement(node.Name());
    }
    for (const auto& [name, value] : node.Attributes()) {
        w.writeAttribute(name, value);
    }
    if (!node.Children().empty()) {
        for (const auto& c : node.Children()) {
            WriteNode(w, *c);
        }
        w.writeEndElement();
    }
}

}  // namespace

QByteArray WriteXml(const XmlDocument& doc) {
    QByteArray out;
    // The declaration as the file had it; the body is always written in UTF-8.
    QString declaration =
        doc.declaration.isEmpty() ? QString("version=\"1.0\" encoding=\"utf-8\"") : doc.declaration;
    // The body is always UTF-8, so whatever encoding was read is replaced here to match. The
    // version and standalone values stay as read.
    declaration.replace(QRegularExpression("encoding=\"[^\"]*\""), "encoding=\"utf-8\"");
    // The declaration is written by hand, not with writeStartDocument, so its attributes keep the
    // form they were read in.
    out = "<?xml " + declaration.toUtf8() + "?>\n";
    QByteArray body;
    QXmlStreamWriter w(&body);
    // Layout comes only from the stored text nodes; automatic formatting would add indentation on
    // top of them.
    w.setAutoFormatting(false);
    if (doc.root) {
        WriteNode(w, *doc.root);
    }
    return out + body + "\n";
}

}  // namespace label_engine
