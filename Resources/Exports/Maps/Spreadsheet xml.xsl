<?xml version="1.0" encoding="UTF-8"?>
<!-- Every page of the map as a row of an Office Open XML workbook (a ZIP
     package: the content types, the package and workbook relationships,
     the workbook and its one sheet). Texts are inline strings, so the
     package needs no shared-string table. -->
<?qvxml-option value="saveXmlMimeType"?>
<?qvxml-option value="saveXmlAllPages"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:my="http://www.quorvane.com/xsl/template"
    xmlns:s="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    exclude-result-prefixes="my">
  <xsl:output method="xml" encoding="UTF-8"/>

  <my:ui>
    <my:label>Spreadsheet (Office Open XML)</my:label>
    <my:help>Export the pages of the sitemap to an Office Open XML workbook with one row per page (address, title, status, type and level) that office spreadsheet programs open directly.</my:help>
  </my:ui>

  <xsl:template match="/">
    <ZipPackage>
      <File name="[Content_Types].xml">
        <Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
          <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
          <Default Extension="xml" ContentType="application/xml"/>
          <Override PartName="/xl/workbook.xml"
              ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
          <Override PartName="/xl/worksheets/sheet1.xml"
              ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
        </Types>
      </File>
      <Folder name="_rels">
        <File name=".rels">
          <Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
            <Relationship Id="rId1" Target="xl/workbook.xml"
                Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>
          </Relationships>
        </File>
      </Folder>
      <Folder name="xl">
        <File name="workbook.xml">
          <s:workbook>
            <s:sheets><s:sheet name="Pages" sheetId="1" r:id="rId1"/></s:sheets>
          </s:workbook>
        </File>
        <Folder name="_rels">
          <File name="workbook.xml.rels">
            <Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
              <Relationship Id="rId1" Target="worksheets/sheet1.xml"
                  Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>
            </Relationships>
          </File>
        </Folder>
        <Folder name="worksheets">
          <File name="sheet1.xml">
            <s:worksheet>
              <s:sheetData>
                <s:row>
                  <xsl:call-template name="text"><xsl:with-param name="value" select="'Address'"/></xsl:call-template>
                  <xsl:call-template name="text"><xsl:with-param name="value" select="'Title'"/></xsl:call-template>
                  <xsl:call-template name="text"><xsl:with-param name="value" select="'Status'"/></xsl:call-template>
                  <xsl:call-template name="text"><xsl:with-param name="value" select="'MIME Type'"/></xsl:call-template>
                  <xsl:call-template name="text"><xsl:with-param name="value" select="'Level'"/></xsl:call-template>
                </s:row>
                <xsl:for-each select="/sitemap//page">
                  <s:row>
                    <xsl:call-template name="text"><xsl:with-param name="value" select="@uri"/></xsl:call-template>
                    <xsl:call-template name="text"><xsl:with-param name="value" select="@title"/></xsl:call-template>
                    <xsl:choose>
                      <xsl:when test="string(number(@status)) != 'NaN'">
                        <s:c><s:v><xsl:value-of select="number(@status)"/></s:v></s:c>
                      </xsl:when>
                      <xsl:otherwise>
                        <xsl:call-template name="text"><xsl:with-param name="value" select="@status"/></xsl:call-template>
                      </xsl:otherwise>
                    </xsl:choose>
                    <xsl:call-template name="text"><xsl:with-param name="value" select="@mime-type"/></xsl:call-template>
                    <s:c><s:v><xsl:value-of select="count(ancestor::page)"/></s:v></s:c>
                  </s:row>
                </xsl:for-each>
              </s:sheetData>
            </s:worksheet>
          </File>
        </Folder>
      </Folder>
    </ZipPackage>
  </xsl:template>

  <!-- A cell holding the text itself. -->
  <xsl:template name="text">
    <xsl:param name="value"/>
    <s:c t="inlineStr"><s:is><s:t xml:space="preserve"><xsl:value-of select="$value"/></s:t></s:is></s:c>
  </xsl:template>
</xsl:stylesheet>
