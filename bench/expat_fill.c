/* Benchmark peer: the same job as `svgfill FILE`, written with expat.
 *
 * Reads FILE through expat (Debian's libexpat, its documented API only) and writes the document
 * back to stdout from expat's callbacks as it goes, with every element whose attribute
 * inkscape:label is "foo" renamed to "bar" (a prefix stays: svg:path becomes svg:bar).  expat
 * keeps no tree, so its memory does not grow with the document.  Namespaces are not resolved: the
 * attribute is matched by its qualified name, which is how Inkscape writes it (as the pugixml
 * program does).
 *
 * What comes back: the XML declaration (saying encoding="UTF-8" when it named one, since the
 * output is UTF-8), elements with their attributes in order, empty-element tags as such, text,
 * CDATA sections, comments, processing instructions, and, passed through as expat reports them,
 * the document type declaration with its internal subset and the white space outside the root.
 * What cannot: the quote character and the white space between attributes (written as one space
 * and double quotes, so Inkscape's one attribute a line becomes one line), character and entity
 * references (written as the characters they stand for, escaped again where needed), line ends
 * (expat gives CR LF as LF), and attributes that only a DTD default supplies (not written).
 *
 * Encodings: expat itself reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII.  Any other encoding the
 * declaration names is read through expat's unknown-encoding handler, with tables that glibc's
 * iconv(3) fills when the encoding is opened (the single bytes, and the two-byte sequences of
 * each lead byte); Shift_JIS and its aliases
 * are read as CP932 and windows-1252 as CP1252, as web browsers read them.  Encodings with
 * sequences longer than two bytes (EUC-JP's three-byte ones, GB18030) are refused.
 *
 * Build: cc -std=c11 -O2 -o expat_fill expat_fill.c -lexpat
 * Exit status: 0 on success, 2 with "panic: ..." on stderr on any error. */

#define _POSIX_C_SOURCE 200809L

#include <expat.h>

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static XML_Parser parser;
static int tag_open;     /* a start tag is written up to its '>' */
static int in_cdata;     /* inside a CDATA section: text is written as it is */
static char *renamed;    /* per open element: was it renamed? */
static size_t depth, renamed_cap;

static void panic(const char *fmt, const char *a, const char *b)
{
    fputs("panic: ", stderr);
    fprintf(stderr, fmt, a, b);
    fputc('\n', stderr);
    exit(2);
}

static void put(const char *s, size_t n)
{
    if (n != 0 && fwrite(s, 1, n, stdout) != n) {
        panic("cannot write to stdout%s%s", "", "");
    }
}

static void puts_(const char *s) { put(s, strlen(s)); }

/* Text and attribute values, with the characters that markup needs escaped; in attribute values
 * also the quote and the white space that expat would otherwise normalise to spaces on reading. */
static void put_escaped(const char *s, size_t n, int attribute)
{
    size_t start = 0;
    for (size_t i = 0; i < n; i++) {
        const char *rep;
        switch (s[i]) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        case '\r': rep = "&#13;"; break;
        case '"': if (!attribute) continue; rep = "&quot;"; break;
        case '\n': if (!attribute) continue; rep = "&#10;"; break;
        case '\t': if (!attribute) continue; rep = "&#9;"; break;
        default: continue;
        }
        put(s + start, i - start);
        puts_(rep);
        start = i + 1;
    }
    put(s + start, n - start);
}

static void close_tag(void)
{
    if (tag_open) {
        put(">", 1);
        tag_open = 0;
    }
}

/* NAME with its local part replaced by "bar" (the prefix, if any, stays). */
static void put_name(const char *name, int rename)
{
    if (!rename) {
        puts_(name);
        return;
    }
    const char *colon = strchr(name, ':');
    if (colon != NULL) {
        put(name, (size_t)(colon - name) + 1);
    }
    puts_("bar");
}

static void XMLCALL on_xml_decl(void *ud, const XML_Char *version, const XML_Char *encoding,
                                int standalone)
{
    (void)ud;
    puts_("<?xml version=\"");
    puts_(version != NULL ? version : "1.0");
    puts_("\"");
    if (encoding != NULL) {
        puts_(" encoding=\"UTF-8\"");
    }
    if (standalone >= 0) {
        puts_(standalone ? " standalone=\"yes\"" : " standalone=\"no\"");
    }
    puts_("?>");
}

static void XMLCALL on_start(void *ud, const XML_Char *name, const XML_Char **atts)
{
    (void)ud;
    close_tag();
    /* Attributes past the specified ones were supplied by DTD defaults: not written. */
    int specified = XML_GetSpecifiedAttributeCount(parser);
    int rename = 0;
    for (int i = 0; i < specified; i += 2) {
        if (strcmp(atts[i], "inkscape:label") == 0 && strcmp(atts[i + 1], "foo") == 0) {
            rename = 1;
        }
    }
    if (depth == renamed_cap) {
        renamed_cap = renamed_cap ? renamed_cap * 2 : 64;
        renamed = realloc(renamed, renamed_cap);
        if (renamed == NULL) {
            panic("out of memory%s%s", "", "");
        }
    }
    renamed[depth++] = (char)rename;
    put("<", 1);
    put_name(name, rename);
    for (int i = 0; i < specified; i += 2) {
        put(" ", 1);
        puts_(atts[i]);
        put("=\"", 2);
        put_escaped(atts[i + 1], strlen(atts[i + 1]), 1);
        put("\"", 1);
    }
    tag_open = 1;
}

static void XMLCALL on_end(void *ud, const XML_Char *name)
{
    (void)ud;
    int rename = renamed[--depth];
    /* An empty-element tag reports its end with no bytes of its own. */
    if (tag_open && XML_GetCurrentByteCount(parser) == 0) {
        put("/>", 2);
        tag_open = 0;
        return;
    }
    close_tag();
    put("</", 2);
    put_name(name, rename);
    put(">", 1);
}

static void XMLCALL on_text(void *ud, const XML_Char *s, int len)
{
    (void)ud;
    close_tag();
    if (in_cdata) {
        put(s, (size_t)len);
    } else {
        put_escaped(s, (size_t)len, 0);
    }
}

static void XMLCALL on_comment(void *ud, const XML_Char *data)
{
    (void)ud;
    close_tag();
    puts_("<!--");
    puts_(data);
    puts_("-->");
}

static void XMLCALL on_pi(void *ud, const XML_Char *target, const XML_Char *data)
{
    (void)ud;
    close_tag();
    puts_("<?");
    puts_(target);
    if (data != NULL && *data != '\0') {
        put(" ", 1);
        puts_(data);
    }
    puts_("?>");
}

static void XMLCALL on_cdata_start(void *ud)
{
    (void)ud;
    close_tag();
    puts_("<![CDATA[");
    in_cdata = 1;
}

static void XMLCALL on_cdata_end(void *ud)
{
    (void)ud;
    puts_("]]>");
    in_cdata = 0;
}

/* Everything without a handler of its own (the document type declaration, white space outside
 * the root element), in UTF-8 as expat hands it over. */
static void XMLCALL on_default(void *ud, const XML_Char *s, int len)
{
    (void)ud;
    put(s, (size_t)len);
}

/* --- other encodings through iconv(3) --------------------------------------------------------- */

/* The characters of the two-byte sequences, looked up when the encoding is opened: one table of
 * 256 trail bytes for each lead byte (-1: not a character). */
struct converter {
    int *two[256];
};

/* The code point of the N bytes at S in the encoding of CD, -1 if they are not a character, -2
 * if they are the start of a longer one. */
static int decode(iconv_t cd, const char *s, size_t n)
{
    unsigned char out[8];
    char *in = (char *)s, *o = (char *)out;
    size_t inleft = n, outleft = sizeof out;
    iconv(cd, NULL, NULL, NULL, NULL);
    if (iconv(cd, &in, &inleft, &o, &outleft) == (size_t)-1) {
        return errno == EINVAL ? -2 : -1;
    }
    if (sizeof out - outleft != 4) {
        return -1;
    }
    return (int)(out[0] | out[1] << 8 | out[2] << 16 | (unsigned)out[3] << 24);
}

static int XMLCALL convert(void *data, const char *s)
{
    const int *row = ((struct converter *)data)->two[(unsigned char)s[0]];
    return row != NULL ? row[(unsigned char)s[1]] : -1;
}

static void XMLCALL release(void *data)
{
    struct converter *conv = data;
    for (int b = 0; b < 256; b++) {
        free(conv->two[b]);
    }
    free(conv);
}

static int XMLCALL on_unknown_encoding(void *ud, const XML_Char *name, XML_Encoding *info)
{
    (void)ud;
    static const char *const sjis[] = {"shift_jis", "shift-jis", "sjis", "csshiftjis", "ms932",
                                       "ms_kanji", "windows-31j", "x-sjis", NULL};
    const char *target = name;
    for (int i = 0; sjis[i] != NULL; i++) {
        if (strcasecmp(name, sjis[i]) == 0) {
            target = "CP932";
        }
    }
    if (strcasecmp(name, "windows-1252") == 0) {
        target = "CP1252";
    }
    iconv_t cd = iconv_open("UTF-32LE", target);
    if (cd == (iconv_t)-1) {
        return XML_STATUS_ERROR;
    }
    struct converter *conv = calloc(1, sizeof *conv);
    if (conv == NULL) {
        iconv_close(cd);
        return XML_STATUS_ERROR;
    }
    int multibyte = 0;
    for (int b = 0; b < 256; b++) {
        char byte = (char)b;
        info->map[b] = decode(cd, &byte, 1);
        if (info->map[b] != -2) {
            continue;
        }
        /* A lead byte: every sequence of it and one more byte must be a character or none. */
        multibyte = 1;
        conv->two[b] = malloc(256 * sizeof(int));
        if (conv->two[b] == NULL) {
            release(conv);
            iconv_close(cd);
            return XML_STATUS_ERROR;
        }
        for (int t = 0; t < 256; t++) {
            char two[2] = {(char)b, (char)t};
            int c = decode(cd, two, 2);
            if (c == -2) {
                release(conv);
                iconv_close(cd);
                return XML_STATUS_ERROR;
            }
            conv->two[b][t] = c;
        }
    }
    iconv_close(cd);
    info->data = conv;
    info->convert = multibyte ? convert : NULL;
    info->release = release;
    return XML_STATUS_OK;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("panic: usage: expat_fill FILE\n", stderr);
        return 2;
    }
    static char outbuf[1 << 16];
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

    int fd = strcmp(argv[1], "-") == 0 ? 0 : open(argv[1], O_RDONLY);
    if (fd < 0) {
        panic("open %s: %s", argv[1], strerror(errno));
    }
    parser = XML_ParserCreate(NULL);
    if (parser == NULL) {
        panic("out of memory%s%s", "", "");
    }
    /* A fixed salt for expat's hash tables (else drawn at random): the same run then takes the
     * same instructions every time. */
    XML_SetHashSalt(parser, 1);
    XML_SetXmlDeclHandler(parser, on_xml_decl);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetCommentHandler(parser, on_comment);
    XML_SetProcessingInstructionHandler(parser, on_pi);
    XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    XML_SetDefaultHandlerExpand(parser, on_default);
    XML_SetUnknownEncodingHandler(parser, on_unknown_encoding, NULL);

    for (;;) {
        enum { chunk = 1 << 16 };
        void *buf = XML_GetBuffer(parser, chunk);
        if (buf == NULL) {
            panic("out of memory%s%s", "", "");
        }
        ssize_t n = read(fd, buf, chunk);
        if (n < 0) {
            panic("read %s: %s", argv[1], strerror(errno));
        }
        if (XML_ParseBuffer(parser, (int)n, n == 0) == XML_STATUS_ERROR) {
            char where[64];
            snprintf(where, sizeof where, "line %lu", (unsigned long)XML_GetCurrentLineNumber(parser));
            fprintf(stderr, "panic: %s: %s: %s\n", argv[1], where,
                    XML_ErrorString(XML_GetErrorCode(parser)));
            return 2;
        }
        if (n == 0) {
            break;
        }
    }
    put("\n", 1);
    if (fflush(stdout) != 0) {
        panic("cannot write to stdout%s%s", "", "");
    }
    XML_ParserFree(parser);
    free(renamed);
    return 0;
}
