#!/usr/bin/env python3
"""Writes the sample files in samples/: small Illustrator and EPS files in the shapes real
files have, made here from what Morvane reads (the XMP packet, the private header's
comments, the DSC comments), so that a fresh clone can show what the program does.

Usage: python3 scripts/make-samples.py [FOLDER]   (default: samples/ beside this script's
folder). The output is the same at every run; the files are committed.
"""
import struct
import sys
from pathlib import Path

CRLF = b"\r\n"


def sjis(text):
    return text.encode("cp932")


# ---- XMP ----

NAMESPACES = {
    "x": "adobe:ns:meta/",
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "xmp": "http://ns.adobe.com/xap/1.0/",
    "xmpMM": "http://ns.adobe.com/xap/1.0/mm/",
    "stRef": "http://ns.adobe.com/xap/1.0/sType/ResourceRef#",
    "stEvt": "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#",
    "stMfs": "http://ns.adobe.com/xap/1.0/sType/ManifestItem#",
    "illustrator": "http://ns.adobe.com/illustrator/1.0/",
    "xmpTPg": "http://ns.adobe.com/xap/1.0/t/pg/",
    "stDim": "http://ns.adobe.com/xap/1.0/sType/Dimensions#",
    "stFnt": "http://ns.adobe.com/xap/1.0/sType/Font#",
    "xmpG": "http://ns.adobe.com/xap/1.0/g/",
    "pdf": "http://ns.adobe.com/pdf/1.3/",
}


def xmlns(*prefixes):
    return "".join(f'\n            xmlns:{p}="{NAMESPACES[p]}"' for p in prefixes)


def fonts_xml(fonts):
    if not fonts:
        return ""
    items = "".join(
        f"""
               <rdf:li rdf:parseType="Resource">
                  <stFnt:fontName>{name}</stFnt:fontName>
                  <stFnt:fontFamily>{family}</stFnt:fontFamily>
                  <stFnt:fontFace>{face}</stFnt:fontFace>
                  <stFnt:fontType>Open Type</stFnt:fontType>
                  <stFnt:versionString>Version 6.001</stFnt:versionString>
                  <stFnt:composite>True</stFnt:composite>
                  <stFnt:fontFileName>{name}.otf</stFnt:fontFileName>
               </rdf:li>"""
        for name, family, face in fonts
    )
    return f"""
         <xmpTPg:Fonts>
            <rdf:Bag>{items}
            </rdf:Bag>
         </xmpTPg:Fonts>"""


def plates_xml(plates):
    items = "".join(f"\n               <rdf:li>{p}</rdf:li>" for p in plates)
    return f"""
         <xmpTPg:PlateNames>
            <rdf:Seq>{items}
            </rdf:Seq>
         </xmpTPg:PlateNames>"""


def manifest_xml(links):
    if not links:
        return ""
    items = "".join(
        f"""
               <rdf:li rdf:parseType="Resource">
                  <stMfs:linkForm>EmbedByReference</stMfs:linkForm>
                  <stMfs:reference rdf:parseType="Resource">
                     <stRef:filePath>{path}</stRef:filePath>
                     <stRef:documentID>0</stRef:documentID>
                     <stRef:instanceID>0</stRef:instanceID>
                  </stMfs:reference>
               </rdf:li>"""
        for path in links
    )
    return f"""
         <xmpMM:Manifest>
            <rdf:Seq>{items}
            </rdf:Seq>
         </xmpMM:Manifest>"""


def xmp_packet(d):
    """An Illustrator document's packet: the document's own properties in rdf:Description
    elements directly under rdf:RDF, as Illustrator writes them."""
    w, h, unit = d["page"]
    body = f"""<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="{d['toolkit']}">
   <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
      <rdf:Description rdf:about=""{xmlns("dc")}>
         <dc:format>application/pdf</dc:format>
         <dc:title>
            <rdf:Alt>
               <rdf:li xml:lang="x-default">{d['title']}</rdf:li>
            </rdf:Alt>
         </dc:title>
      </rdf:Description>
      <rdf:Description rdf:about=""{xmlns("xmp")}>
         <xmp:CreatorTool>{d['tool']}</xmp:CreatorTool>
         <xmp:CreateDate>{d['created']}</xmp:CreateDate>
         <xmp:ModifyDate>{d['modified']}</xmp:ModifyDate>
         <xmp:MetadataDate>{d['modified']}</xmp:MetadataDate>
      </rdf:Description>
      <rdf:Description rdf:about=""{xmlns("xmpMM", "stRef", "stEvt", "stMfs")}>
         <xmpMM:InstanceID>xmp.iid:{d['id']}-0002</xmpMM:InstanceID>
         <xmpMM:DocumentID>xmp.did:{d['id']}-0001</xmpMM:DocumentID>
         <xmpMM:OriginalDocumentID>uuid:{d['id']}-0000</xmpMM:OriginalDocumentID>
         <xmpMM:RenditionClass>proof:pdf</xmpMM:RenditionClass>
         <xmpMM:History>
            <rdf:Seq>
               <rdf:li rdf:parseType="Resource">
                  <stEvt:action>saved</stEvt:action>
                  <stEvt:instanceID>xmp.iid:{d['id']}-0002</stEvt:instanceID>
                  <stEvt:when>{d['modified']}</stEvt:when>
                  <stEvt:softwareAgent>{d['tool']}</stEvt:softwareAgent>
                  <stEvt:changed>/</stEvt:changed>
               </rdf:li>
            </rdf:Seq>
         </xmpMM:History>{manifest_xml(d.get('links', []))}
      </rdf:Description>
      <rdf:Description rdf:about=""{xmlns("illustrator")}>
         <illustrator:StartupProfile>Print</illustrator:StartupProfile>
         <illustrator:Type>Document</illustrator:Type>
      </rdf:Description>
      <rdf:Description rdf:about=""{xmlns("xmpTPg", "stDim", "stFnt", "xmpG")}>
         <xmpTPg:HasVisibleOverprint>{d['overprint']}</xmpTPg:HasVisibleOverprint>
         <xmpTPg:HasVisibleTransparency>{d['transparency']}</xmpTPg:HasVisibleTransparency>
         <xmpTPg:NPages>{d['pages']}</xmpTPg:NPages>
         <xmpTPg:MaxPageSize rdf:parseType="Resource">
            <stDim:w>{w}</stDim:w>
            <stDim:h>{h}</stDim:h>
            <stDim:unit>{unit}</stDim:unit>
         </xmpTPg:MaxPageSize>{fonts_xml(d.get('fonts', []))}{plates_xml(d['plates'])}
      </rdf:Description>
      <rdf:Description rdf:about=""{xmlns("pdf")}>
         <pdf:Producer>{d['producer']}</pdf:Producer>
      </rdf:Description>
   </rdf:RDF>
</x:xmpmeta>
"""
    # Room to edit in place, as every packet Illustrator writes has.
    padding = ("                                                                                                    \n" * 20)
    return (body + padding + '<?xpacket end="w"?>').encode("utf-8")


# ---- the private header ----

def private_header(d):
    """The comments Illustrator writes before its art: %%Creator is the format saved in,
    %%AI8_CreatorVersion the application that saved it."""
    llx, lly, urx, ury = d["box"]
    lines = [
        b"%!PS-Adobe-3.0 ",
        b"%%Creator: Adobe Illustrator(R) " + d["format"].encode(),
        b"%%AI8_CreatorVersion: " + d["version"].encode(),
        b"%%For: (" + sjis(d["for"]) + b") ()",
        b"%%Title: (" + sjis(d["title_file"]) + b")",
        b"%%CreationDate: " + d["date"].encode(),
        b"%%Canvassize: 16383",
        b"%%%%BoundingBox: %d %d %d %d" % (int(llx), int(lly), int(urx + 0.999), int(ury + 0.999)),
        b"%%HiResBoundingBox: " + (" ".join(f"{v:.4f}" for v in d["box"])).encode(),
        b"%%DocumentProcessColors: " + d["process"].encode(),
    ]
    if d.get("custom"):
        lines.append(b"%%DocumentCustomColors: (" + d["custom"][0].encode() + b")")
        lines.append(b"%%CMYKCustomColor: " + d["custom"][1].encode() +
                     b" (" + d["custom"][0].encode() + b")")
    lines += [
        b"%AI5_FileFormat " + d["fileformat"].encode(),
        b"%AI12_BuildNumber: " + d["build"].encode(),
        b"%AI3_ColorUsage: Color",
        b"%AI7_ImageSettings: 0",
        b"%%CMYKProcessColor: 1 1 1 1 ([" + sjis("レジストレーション") + b"])",
        b"%%AI3_Cropmarks: %.4f %.4f %.4f %.4f" % d["box"],
        b"%AI3_TemplateBox: 298.5 420.5 298.5 420.5",
        b"%%AI3_TileBox: 0 0 %.4f %.4f" % (urx, ury),
        b"%AI3_DocumentPreview: None",
        b"%AI5_ArtSize: 14400 14400",
        b"%AI5_RulerUnits: " + d["units"].encode(),
        b"%AI9_ColorModel: " + d["colour"].encode(),
        b"%AI5_ArtFlags: 0 0 0 1 0 0 1 0 0",
        b"%AI5_TargetResolution: 800",
        b"%AI5_NumLayers: 1",
        b"%AI9_OpenToView: -170 860 1 1390 840 18 0 0 50 74 0 0 0 1 1 0 1 1 0 1",
        b"%AI5_OpenViewLayers: 7",
        b"%%PageOrigin:0 0",
        b"%AI7_GridSettings: 72 8 72 8 1 0 0.8 0.8 0.8 0.9 0.9 0.9",
        b"%AI9_Flatten: 1",
        b"%AI12_CMSettings: 00.MS",
        b"%%EndComments",
        b"",
    ]
    return CRLF.join(lines) + CRLF


def art(layer, drawing):
    """The body after the comments, as Illustrator writes it: empty prolog and setup, one
    layer ("layer" its options, "drawing" its art), the page's end and the trailer."""
    return [
        b"%%EndComments",
        b"%%BeginProlog",
        b"%%EndProlog",
        b"%%BeginSetup",
        b"%%EndSetup",
        b"%AI5_BeginLayer",
        layer,
        b"(" + sjis("レイヤー 1") + b") Ln",
        b"0 A",
        *drawing,
        b"LB",
        b"%AI5_EndLayer--",
        b"%%PageTrailer",
        b"gsave annotatepage grestore showpage",
        b"%%Trailer",
        b"Adobe_Illustrator_AI5 /terminate get exec",
        b"%%EOF",
        b"",
    ]


# The layer's line of the Illustrator 8 and later samples (the 5.5 one has the older Lb).
LAYER = b"1 1 1 1 0 0 1 0 79 128 255 0 50 Lm"


def private_data(d):
    """The rest of the private data, left uncompressed: a layer with one path."""
    urx, ury = d["box"][2], d["box"][3]
    return CRLF.join([
        b"%%%%BoundingBox: 0 0 %d %d" % (int(urx + 0.999), int(ury + 0.999)),
        *art(LAYER, [
            b"0 0 0 1 k",
            b"%.2f %.2f m" % (urx * 0.1, ury * 0.1),
            b"%.2f %.2f l" % (urx * 0.9, ury * 0.1),
            b"%.2f %.2f l" % (urx * 0.9, ury * 0.9),
            b"f",
        ]),
    ])


def pdf_file(objects):
    """A PDF with the given objects (bytes between "N 0 obj" and "endobj"), numbered from 1,
    object 1 the catalog, with a correct cross-reference table."""
    out = bytearray(b"%PDF-1.6\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<</Size %d/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def stream(data, extra=b""):
    return b"<<" + extra + b"/Length %d>>stream\n" % len(data) + data + b"\nendstream"


def illustrator_file(d):
    """A PDF-compatible .ai: the XMP packet as the catalog's metadata, the page's art, and
    Illustrator's own data in the page's PieceInfo."""
    urx, ury = d["box"][2], d["box"][3]
    box = b"[0.0 0.0 %.4f %.4f]" % (urx, ury)
    art = b"q 0 0 0 1 k %.2f %.2f m %.2f %.2f l %.2f %.2f l f Q" % (
        urx * 0.1, ury * 0.1, urx * 0.9, ury * 0.1, urx * 0.9, ury * 0.9)
    major = d["version"].split(".")[0].encode()
    objects = [
        b"<</Metadata 2 0 R/Pages 3 0 R/Type/Catalog>>",
        stream(xmp_packet(d), b"/Subtype/XML/Type/Metadata"),
        b"<</Count 1/Kids[4 0 R]/Type/Pages>>",
        b"<</ArtBox" + box + b"/BleedBox" + box + b"/Contents 5 0 R/LastModified(D:" +
        d["pdfdate"].encode() + b")/MediaBox" + box +
        b"/Parent 3 0 R/PieceInfo<</Illustrator 6 0 R>>/Resources<<>>/TrimBox" + box +
        b"/Type/Page>>",
        stream(art),
        b"<</LastModified(D:" + d["pdfdate"].encode() + b")/Private 7 0 R>>",
        b"<</AIMetaData 8 0 R/AIPrivateData1 9 0 R/ContainerVersion 12/CreatorVersion " +
        major + b"/NumBlock 1/RoundtripStreamType 1/RoundtripVersion " +
        d["format"].split(".")[0].encode() + b">>",
        stream(private_header(d)),
        stream(private_data(d)),
    ]
    return pdf_file(objects)


# ---- EPS ----

def tiff_preview(width, height):
    """An uncompressed 8-bit grey TIFF, as the preview of a DOS EPS file."""
    pixels = bytes((x * 255 // max(width - 1, 1)) for _ in range(height) for x in range(width))
    entries = [
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
        (262, 3, 1, 1), (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, height),
        (279, 4, 1, len(pixels)),
    ]
    ifd_at = 8
    data_at = ifd_at + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries)))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        packed = struct.pack("<H", value) + b"\x00\x00" if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0) + pixels
    return bytes(out)


def dos_eps(postscript, tiff):
    """The DOS binary EPS header: the PostScript and its TIFF preview, with their places."""
    ps_at = 30
    tiff_at = ps_at + len(postscript)
    header = b"\xc5\xd0\xd3\xc6" + struct.pack("<IIIIII", ps_at, len(postscript), 0, 0,
                                               tiff_at, len(tiff)) + b"\xff\xff"
    return header + postscript + tiff


def eps_ai8_from_10():
    """Illustrator 10 saving as an Illustrator 8 EPS for Windows, with a spot colour."""
    lines = [
        b"%!PS-Adobe-3.0 EPSF-3.0",
        b"%%Creator: Adobe Illustrator(R) 8.0",
        b"%%AI8_CreatorVersion: 10.0",
        b"%%For: (" + sjis("田中") + b") (" + sjis("印刷所") + b")",
        b"%%Title: (" + sjis("はんこ.eps") + b")",
        b"%%CreationDate: (2/3/26) (10:15 AM)",
        b"%%BoundingBox: 0 0 284 142",
        b"%%HiResBoundingBox: 0 0 283.4646 141.7323",
        b"%%DocumentProcessColors: Black",
        b"%%DocumentCustomColors: (PANTONE 185 C)",
        b"%%CMYKCustomColor: 0 0.91 0.76 0 (PANTONE 185 C)",
        b"%%DocumentFonts: Helvetica-Bold",
        b"%%DocumentNeededFonts: Helvetica-Bold",
        b"%%DocumentNeededResources: font Helvetica-Bold",
        b"%%DocumentSuppliedResources: procset Adobe_level2_AI5 1.2 0",
        b"%%+ procset Adobe_Illustrator_AI5 1.3 0",
        b"%AI5_FileFormat 4.0",
        b"%AI3_ColorUsage: Color",
        b"%AI7_ImageSettings: 0",
        b"%AI3_TemplateBox: 142 71 142 71",
        b"%AI3_TileBox: 0 0 283.4646 141.7323",
        b"%AI3_DocumentPreview: None",
        b"%AI5_ArtSize: 283.4646 141.7323",
        b"%AI5_RulerUnits: 1",
        b"%AI5_ArtFlags: 1 0 0 1 0 0 1 0 0",
        b"%AI5_TargetResolution: 800",
        b"%AI5_NumLayers: 1",
        b"%AI8_OpenToView: -60 200 2 1146 810 18 0 0 7 40 0 0",
        b"%AI5_OpenViewLayers: 7",
        b"%%PageOrigin:0 0",
        b"%AI7_GridSettings: 72 8 72 8 1 0 0.8 0.8 0.8 0.9 0.9 0.9",
        *art(LAYER, [
            b"0 0.91 0.76 0 (PANTONE 185 C) 0 x",
            b"14.17 14.17 m 269.29 14.17 l 269.29 127.56 l 14.17 127.56 l f",
        ]),
    ]
    return dos_eps(CRLF.join(lines), tiff_preview(20, 10))


def eps_ai55_mac():
    """Illustrator 5.5 on a Macintosh: the (TM) mark, Japanese fonts, CR line ends."""
    lines = [
        b"%!PS-Adobe-3.0 EPSF-3.0",
        b"%%Creator: Adobe Illustrator(TM) 5.5",
        b"%%For: (" + sjis("鈴木") + b") (" + sjis("デザイン室") + b")",
        b"%%Title: (" + sjis("社名ロゴ") + b")",
        b"%%CreationDate: (4/12/95) (2:02 PM)",
        b"%%BoundingBox: 0 0 170 57",
        b"%%DocumentProcessColors: Cyan Magenta Yellow Black",
        b"%%DocumentFonts: Ryumin-Light-83pv-RKSJ-H",
        b"%%+ GothicBBB-Medium-83pv-RKSJ-H",
        b"%%DocumentNeededFonts: Ryumin-Light-83pv-RKSJ-H",
        b"%%+ GothicBBB-Medium-83pv-RKSJ-H",
        b"%%DocumentSuppliedProcSets: Adobe_level2_AI5 1.0 0",
        b"%%+ Adobe_Illustrator_AI5 1.0 0",
        b"%AI5_FileFormat 1.2",
        b"%AI3_ColorUsage: Color",
        b"%AI3_TemplateBox: 306 396 306 396",
        b"%AI3_TileBox: 30 31 582 761",
        b"%AI3_DocumentPreview: Macintosh_ColorPic",
        b"%AI5_ArtSize: 612 792",
        b"%AI5_RulerUnits: 1",
        b"%AI5_ArtFlags: 1 0 0 1 0 0 1 1 0",
        b"%AI5_TargetResolution: 800",
        b"%AI5_NumLayers: 1",
        b"%AI5_OpenToView: 90 474 2 938 673 18 1 1 7 43 0 0",
        b"%AI5_OpenViewLayers: 7",
        *art(b"1 1 1 1 0 0 0 79 128 255 Lb", [
            b"u",
            b"0 To",
            b"1 0 0 1 10 20 0 Tp",
            b"TP",
            b"0 Tr",
            b"/_Ryumin-Light-83pv-RKSJ-H 36 Tf",
            b"(" + sjis("見本") + b") Tx",
            b"(\\r) TX",
            b"TO",
            b"U",
        ]),
    ]
    return b"\r".join(lines)


def psd_1x1():
    """The smallest Photoshop file: one RGB pixel. It stands for the poster's linked photo."""
    return (b"8BPS" + struct.pack(">H", 1) + b"\x00" * 6 +
            struct.pack(">HIIHH", 3, 1, 1, 8, 3) +
            struct.pack(">III", 0, 0, 0) + struct.pack(">H", 0) + b"\xc8\x64\x32")


# ---- the samples ----

POSTER = {
    # Made and saved with CC 2019, as Illustrator writes every file from CC on: the "CC"
    # format (17.0). Live Japanese text, a DIC spot colour, one link beside it, one missing.
    "title": "ポスター_A4", "title_file": "ポスター_A4.ai",
    "tool": "Adobe Illustrator CC 23.0 (Windows)", "version": "23.0.1", "format": "17.0",
    "toolkit": "Adobe XMP Core 5.6-c143 79.161210, 2017/08/11-10:28:36        ",
    "producer": "Adobe PDF library 15.00", "id": "5a7c1e2b-3f4d-4b6a-9c8e-0d1f2a3b4c5d",
    "created": "2026-01-15T10:20:30+09:00", "modified": "2026-01-16T18:05:12+09:00",
    "pdfdate": "20260116180512+09'00'", "date": "2026/01/16 18:05:12", "for": "田中",
    "page": ("210.000000", "297.000000", "Millimeters"), "box": (0.0, 0.0, 595.2756, 841.8898),
    "pages": 1, "transparency": "True", "overprint": "False", "units": "6", "colour": "2",
    "fonts": [("KozGoPr6N-Bold", "Kozuka Gothic Pr6N", "B"),
              ("KozMinPr6N-Regular", "Kozuka Mincho Pr6N", "R")],
    "plates": ["Cyan", "Magenta", "Yellow", "Black", "DIC 156s*"],
    "process": "Cyan Magenta Yellow Black", "custom": ("DIC 156s*", "0 0.82 0.62 0"),
    "links": ["C:\\Users\\tanaka\\Documents\\ポスター\\写真.psd",
              "C:\\Users\\tanaka\\Documents\\ポスター\\背景.tif"],
    "fileformat": "14.0", "build": "223",
}

FLYER = {
    # CS6 in its own format: RGB, two artboards, outlined text (no fonts), overprint.
    "title": "flyer", "title_file": "flyer-cs6.ai",
    "tool": "Adobe Illustrator CS6 (Windows)", "version": "16.0.0", "format": "16.0",
    "toolkit": "Adobe XMP Core 5.3-c011 66.145661, 2012/02/06-14:56:27        ",
    "producer": "Adobe PDF library 10.01", "id": "0e9f8d7c-6b5a-4e3d-8c2b-1a0f9e8d7c6b",
    "created": "2014-06-02T09:00:00+09:00", "modified": "2014-06-03T12:30:00+09:00",
    "pdfdate": "20140603123000+09'00'", "date": "2014/06/03 12:30:00", "for": "佐藤",
    "page": ("841.889764", "595.275591", "Points"), "box": (0.0, 0.0, 841.8898, 595.2756),
    "pages": 2, "transparency": "False", "overprint": "True", "units": "2", "colour": "1",
    "plates": ["Cyan", "Magenta", "Yellow", "Black"],
    "process": "Cyan Magenta Yellow Black", "fileformat": "14.0", "build": "682",
}

SAVED_DOWN = {
    # Made with 2024 and saved down for a shop that asks for CS5: the private header says
    # 15.0, while the XMP and AI8_CreatorVersion name the version that saved it.
    "title": "logo", "title_file": "logo-2024-as-cs5.ai",
    "tool": "Adobe Illustrator 28.3 (Macintosh)", "version": "28.3.0", "format": "15.0",
    "toolkit": "Adobe XMP Core 9.1-c002 79.f354efc, 2023/11/09-12:05:53        ",
    "producer": "Adobe PDF library 17.00", "id": "7b6a5f4e-3d2c-4b1a-8f9e-8d7c6b5a4f3e",
    "created": "2024-03-11T15:42:07+09:00", "modified": "2024-03-12T11:03:59+09:00",
    "pdfdate": "20240312110359+09'00'", "date": "2024/03/12 11:03:59", "for": "鈴木",
    "page": ("100.000000", "50.000000", "Millimeters"), "box": (0.0, 0.0, 283.4646, 141.7323),
    "pages": 1, "transparency": "False", "overprint": "False", "units": "6", "colour": "2",
    "fonts": [("HiraginoSans-W6", "Hiragino Sans", "W6")],
    "plates": ["Black"], "process": "Black", "fileformat": "14.0", "build": "156",
}


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "samples"
    folder.mkdir(parents=True, exist_ok=True)
    files = {
        "ポスター_A4.ai": illustrator_file(POSTER),
        "写真.psd": psd_1x1(),
        "flyer-cs6.ai": illustrator_file(FLYER),
        "logo-2024-as-cs5.ai": illustrator_file(SAVED_DOWN),
        "stamp-ai10-as-ai8-bin.eps": eps_ai8_from_10(),
        "mac-logo-ai55.eps": eps_ai55_mac(),
    }
    for name, data in files.items():
        (folder / name).write_bytes(data)
    total = sum(len(d) for d in files.values())
    print(f"make-samples: {len(files)} files, {total} bytes in {folder}")


if __name__ == "__main__":
    main()
