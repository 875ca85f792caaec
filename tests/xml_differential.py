#!/usr/bin/env python3
"""Holds the settings reader against Python's expat on generated and mutated documents.

    xml_differential.py XML_DUMP [--count N] [--seed S] [--report]

XML_DUMP is the test program that prints what XMLNode::parseString reads. Each document is
read by both; they must agree on whether it is accepted, and on what is read: the element
tree, with each element's name, attributes in order and text. The reference is expat itself
with the rules that a settings file adds to it: names without their prefixes, namespace
declarations not taken as attributes, two attributes whose names are one without their
prefixes refused, as is a name that begins with its colon, elements nested deeper than 256,
parameter entities declared, references to external entities, and, where declarations are not
read (an external subset, a parameter entity's reference), any reference to an entity that the
document does not declare. Each refusal of the reader must name its line and column.

Without --report, the first disagreements are printed and the exit status is 1 if there is
any; with it, every disagreement is counted by kind and the status is 0.
"""

import json
import random
import re
import subprocess
import sys
import xml.parsers.expat as expat

MAX_DEPTH = 256
PREDEFINED = {"lt", "gt", "amp", "apos", "quot"}
REFERENCE = re.compile(r"&([^\s;&<>'\"%=\[\]]+);")


class Refused(Exception):
    pass


def local(name):
    if name.startswith(":"):
        raise Refused("a name that begins with its colon")
    colon = name.find(":")
    return name if colon < 0 or colon + 1 == len(name) else name[colon + 1:]


def reference(doc):
    """What the reader should read: ('OK', tree) or ('ERR', reason)."""
    parser = expat.ParserCreate("UTF-16LE")
    parser.ordered_attributes = True
    open_elements, root = [], []
    declared, replacements = set(), []
    unread = [False]

    def start(name, attributes):
        if len(open_elements) == MAX_DEPTH:
            raise Refused("too deep")
        pairs, seen = [], set()
        for i in range(0, len(attributes), 2):
            given = attributes[i]
            if given == "xmlns" or given.startswith("xmlns:"):
                continue
            name_ = local(given)
            if name_ in seen:
                raise Refused("an attribute given twice")
            seen.add(name_)
            pairs.append([name_, attributes[i + 1]])
        element = [local(name), pairs, "", []]
        (open_elements[-1][3] if open_elements else root).append(element)
        open_elements.append(element)

    def end(_name):
        open_elements.pop()

    def characters(text):
        open_elements[-1][2] += text

    def entity(name, parameter, value, *_):
        if parameter:
            raise Refused("a parameter entity")
        declared.add(name)
        if value is not None:
            replacements.append(value)

    def not_standalone():
        unread[0] = True
        return 1

    def end_doctype():
        if not unread[0]:
            return
        for text in [doc] + replacements:
            for m in REFERENCE.finditer(text):
                if m.group(1) not in PREDEFINED and m.group(1) not in declared:
                    raise Refused("an entity not declared where declarations are not read")

    def external(*_):
        raise Refused("an external entity")

    def skipped(*_):
        raise Refused("a skipped entity")

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = characters
    parser.EntityDeclHandler = entity
    parser.NotStandaloneHandler = not_standalone
    parser.EndDoctypeDeclHandler = end_doctype
    parser.ExternalEntityRefHandler = external
    parser.SkippedEntityHandler = skipped
    try:
        parser.Parse(doc.encode("utf-16-le", "surrogatepass"), True)
    except (expat.ExpatError, Refused) as e:
        return ("ERR", str(e))
    return ("OK", root[0])


# Pieces of documents: what generation draws on, and mutation inserts.
TEXTS = ["a", " ", "\t", "\r\n", "\r", "\n", "é北\U0001F600", ">", "]]>", "]]", "&amp;", "&lt;",
         "&#9;", "&#xA;", "&#13;", "&#xFEFF;", "\ufeff", "&#xD800;", "&#0;", "&#x10FFFF;",
         "&#x110000;", "&e1;", "&e2;", "&m;", "&undeclared;", "&ext;", "&", "<", "&#38;#60;",
         "\u2000", "\u3000", "\u0300", "\x00", "\x01", "\x7f", "\x85", "\ufffe", "\ud800"]
NAMES = ["a", "b", "c", "p:a", "q:a", ":a", "a:", "xmlns", "xmlns:p", "p:b", "\u00e9", "_",
         "a.b", "a-b", "a1", "1a", "\u2000a", "\u0300a", "\u3000", "\u00b7a", "a\u00b7"]
MUTATIONS = ["<", ">", "&", ";", "'", '"', "=", "/", "!", "?", "-", "[", "]", "%", "#", " ",
             "\n", "\r", "\ufeff", "\x00", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>",
             "</a>", "<a>", "<a/>", "&e1;", "%p;", "&#xFEFF;", "<!ATTLIST a b CDATA 'x'>",
             "<!ENTITY e3 'x'>", "<!ELEMENT a ANY>", "xmlns:p='u' ", "p:", ":", "\u2000",
             "\ud800", "\udc00"]


def generate(rnd):
    parts = []
    if rnd.random() < 0.1:
        parts.append("\ufeff")
    if rnd.random() < 0.4:
        decl = rnd.choice(["<?xml version='1.0'?>", '<?xml version="1.0" encoding="UTF-8"?>',
                           "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>",
                           "<?xml version='1.0' standalone='no'?>", "<?xml version='1.0'?>"]
                          + (["<?XML version='1.0'?>", "<?xml encoding='UTF-8'?>",
                              "<?xml version='1.1'?>", "<?xml version='1.0' standalone='maybe'?>",
                              "<?xml version='1.0' standalone='yes' encoding='UTF-8'?>"]
                             if rnd.random() < 0.3 else []))
        parts.append(decl)
    for _ in range(rnd.randrange(3)):
        parts.append(rnd.choice([" ", "\n", "<!-- c -->", "<?pi x?>"]))
    entities = []
    if rnd.random() < 0.5:
        parts.append(doctype(rnd))
        parts.append(rnd.choice(["", "\n", " <!-- after -->"]))
        entities = ["&%s;" % name for name in re.findall(r"<!ENTITY (\w+) '", parts[-2])]
    parts.append(element(rnd, 0, entities))
    for _ in range(rnd.randrange(2)):
        parts.append(rnd.choice([" ", "\n", "<!-- c -->", "<?pi?>"]
                                + (["x", "<b/>", "<!-- a -- b -->"] if rnd.random() < 0.2 else [])))
    return "".join(parts)


def doctype(rnd):
    external = rnd.choice(["", "", "", "", "", "", "", " SYSTEM 'a.dtd'", " PUBLIC '-//x//y' 'a.dtd'",
                           " PUBLIC '{' 'a.dtd'"])
    declarations = []
    good = ["<!ENTITY e1 'one'>", "<!ENTITY e2 '&e1; &amp; &#60;two'>",
            "<!ENTITY m '<b x=\"1\">in m</b>'>", "<!ENTITY fe '&#xFEFF;'>",
            "<!ENTITY ch '&#38;#60;'>", "<!ATTLIST a d CDATA 'default'>",
            "<!ATTLIST a t NMTOKENS ' 1   2  '>", "<!ATTLIST a v NMTOKENS #IMPLIED>",
            "<!ATTLIST b e (x|y) 'x'>", "<!ATTLIST a g CDATA '&e1;'>", "<!ELEMENT a ANY>"]
    for _ in range(rnd.randrange(6)):
        if rnd.random() < 0.7:
            declarations.append(rnd.choice(good))
            continue
        declarations.append(rnd.choice([
            "<!ENTITY e1 'one'>", "<!ENTITY e2 \"&e1; &amp; &#60;two\">",
            "<!ENTITY m '<b x=\"1\">in m</b>'>", "<!ENTITY e1 'again'>",
            "<!ENTITY ext SYSTEM 'file:///etc/passwd'>", "<!ENTITY % p 'x'>", "%p;",
            "<!ENTITY r1 '&r2;'>", "<!ENTITY r2 '&r1;'>", "<!ENTITY cd ']]>'>",
            "<!ENTITY fe '&#xFEFF;'>", "<!ENTITY ch '&#38;#60;'>",
            "<!ATTLIST a d CDATA 'default'>", "<!ATTLIST a t NMTOKENS ' 1   2  '>",
            "<!ATTLIST a v NMTOKENS #IMPLIED w ID #IMPLIED>", "<!ATTLIST b e (x|y) 'x'>",
            "<!ATTLIST a p:d CDATA 'pd' xmlns:p CDATA 'urn:p'>", "<!ATTLIST a f CDATA #FIXED 'f'>",
            "<!ATTLIST a g CDATA '&e1;'>", "<!ELEMENT a ANY>", "<!ELEMENT b (#PCDATA)>",
            "<!ELEMENT a (>", "<!NOTATION n SYSTEM 'n'>", "<!NOTATION n>", "<!DUNNO x>",
            "<![INCLUDE[<!ENTITY e1 'x'>]]>", "<!-- in the subset -->", "<?pi in?>", " ",
        ]))
    subset = " [" + "".join(declarations) + "]" if declarations or rnd.random() < 0.3 else ""
    return "<!DOCTYPE a" + external + subset + ">"


# The names and texts that are well-formed anywhere, and those that are not everywhere.
GOOD_NAMES = ["a", "b", "c", "p:a", "q:b", "\u00e9", "_", "a.b", "a-b", "a1", "a\u00b7"]
GOOD_TEXTS = TEXTS[:8] + TEXTS[10:16]


def some(rnd, good, every, wild):
    return rnd.choice(every) if rnd.random() < wild else rnd.choice(good)


def element(rnd, depth, entities, wild=None):
    if wild is None:
        wild = rnd.choice([0.0, 0.0, 0.02, 0.1])
    name = some(rnd, GOOD_NAMES, NAMES, wild)
    tag = "<" + name
    for attribute in rnd.sample(GOOD_NAMES, rnd.randrange(4)):
        quote = rnd.choice(["'", '"'])
        value = "".join(some(rnd, GOOD_TEXTS + ["]]>"] + entities, TEXTS, wild)
                        for _ in range(rnd.randrange(4)))
        value = value.replace(quote, "&apos;" if quote == "'" else "&quot;").replace("<", "&lt;") \
            if rnd.random() < 0.95 else value
        attribute = some(rnd, [attribute], NAMES, wild)
        tag += rnd.choice([" ", "\n "]) + attribute + "=" + quote + value + quote
    if depth >= 4 or rnd.random() < 0.3:
        return tag + "/>"
    body = []
    for _ in range(rnd.randrange(5)):
        kind = rnd.randrange(6)
        if kind == 0:
            body.append(element(rnd, depth + 1, entities, wild))
        elif kind == 1:
            body.append("<![CDATA[" + rnd.choice(TEXTS[:8]) + "]]>")
        elif kind == 2:
            body.append("<!--" + rnd.choice(TEXTS[:8]) + "-->")
        elif kind == 3:
            body.append("<?pi " + rnd.choice(TEXTS[:6]) + "?>")
        else:
            body.append("".join(some(rnd, GOOD_TEXTS + entities, TEXTS, wild)
                                for _ in range(rnd.randrange(4))))
    return tag + ">" + "".join(body) + "</" + name + ">"


def mutate(rnd, doc):
    for _ in range(rnd.randrange(1, 4)):
        at = rnd.randrange(len(doc) + 1)
        kind = rnd.randrange(4)
        if kind == 0:
            doc = doc[:at] + rnd.choice(MUTATIONS) + doc[at:]
        elif kind == 1:
            doc = doc[:at] + doc[at + rnd.randrange(1, 6):]
        elif kind == 2 and doc:
            end = min(len(doc), at + rnd.randrange(1, 20))
            doc = doc[:end] + doc[at:end] + doc[end:]
        else:
            doc = doc[:at] + rnd.choice(MUTATIONS) + doc[at + 1:]
    return doc


def fixed_documents():
    """What the reader once got wrong, and the deep and the wide."""
    deep = "<a>" * MAX_DEPTH + "</a>" * MAX_DEPTH
    return [
        "<!DOCTYPE a [<!ATTLIST a outputAlt CDATA '1'>]><a><c>name</c></a>",
        "<!DOCTYPE a [<!ATTLIST a v NMTOKENS #IMPLIED>]><a v=' 1   2  '/>",
        "<a v='&#xFEFF;X'>na&#xFEFF;me</a>", "<a>&#xFEFF;</a>",
        "<a maxLength='8' a:maxLength='1'/>", "<a a:maxLength='8' b:maxLength='1'/>",
        "<a :prefix='Q'/>", "<!DOCTYPE a [<!ENTITY e ']]>'>]><a>&e;</a>",
        deep, "<a>" + deep + "</a>", "<a" + "".join(" a%d='%d'" % (i, i) for i in range(2000))
        + ">" + "<c/>" * 2000 + "</a>",
    ]


def dump(program, docs):
    data = b"".join(b"%d\n%s" % (len(d), d) for d in
                    (doc.encode("utf-8", "surrogatepass") for doc in docs))
    out = subprocess.run([program], input=data, stdout=subprocess.PIPE, check=True).stdout
    lines = out.decode("utf-8").split("\n")[:-1]
    assert len(lines) == len(docs), (len(lines), len(docs))
    return lines


def readable_by_both(doc):
    # A lone surrogate cannot reach the reader through UTF-8: the dump reads it as U+FFFD.
    return not any(0xD800 <= ord(c) <= 0xDFFF for c in doc)


def main():
    args = sys.argv[1:]
    program = args[0]
    count = int(args[args.index("--count") + 1]) if "--count" in args else 3000
    seed = int(args[args.index("--seed") + 1]) if "--seed" in args else 28
    report = "--report" in args
    rnd = random.Random(seed)
    docs = fixed_documents()
    while len(docs) < count:
        doc = generate(rnd)
        docs.append(doc if rnd.random() < 0.4 else mutate(rnd, doc))
    docs = [d for d in docs if readable_by_both(d)]
    ours = dump(program, docs)
    kinds, examples = {}, {}
    accepted = 0
    for doc, got in zip(docs, ours):
        expected = reference(doc)
        if got.startswith("OK "):
            ok, tree = True, json.loads(got[3:])
        else:
            ok, tree = False, got[4:]
        if ok and expected[0] == "OK":
            accepted += 1
            kind = None if tree == expected[1] else "values differ"
        elif ok:
            kind = "accepted, where the reference refuses: " + expected[1].split(":")[0]
        elif expected[0] == "OK":
            kind = "refused, where the reference accepts: " + re.sub(
                r"^line \d+, column \d+: |'[^']*'", "", tree)
        else:
            kind = None if re.match(r"line \d+, column \d+: ", tree) else "a refusal without its place"
        if kind:
            kinds[kind] = kinds.get(kind, 0) + 1
            examples.setdefault(kind, (doc, got, expected))
    print("%d documents, %d accepted by both, %d disagreements"
          % (len(docs), accepted, sum(kinds.values())))
    for kind, n in sorted(kinds.items(), key=lambda k: -k[1]):
        doc, got, expected = examples[kind]
        print("%6d  %s\n        e.g. %r\n        read: %s\n        reference: %s"
              % (n, kind, doc[:300], got[:300], str(expected)[:300]))
    return 0 if report or not kinds else 1


if __name__ == "__main__":
    sys.exit(main())
