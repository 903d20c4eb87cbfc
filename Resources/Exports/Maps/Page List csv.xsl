<?xml version="1.0" encoding="UTF-8"?>
<!-- Every page of the map as one record of comma-separated values: a
     header record, then one record per page in the order of the page tree.
     Every field is quoted, quotes inside doubled, so titles holding commas,
     quotes or line breaks stay one field. -->
<?qvxml-option value="saveXmlMimeType"?>
<?qvxml-option value="saveXmlAllPages"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:my="http://www.quorvane.com/xsl/template" exclude-result-prefixes="my">
  <xsl:output method="text" encoding="UTF-8"/>

  <my:ui>
    <my:label>Page List (CSV)</my:label>
    <my:help>Export the pages of the sitemap to a CSV file with one row per page (address, title, status, type, level and whether it is off the site) that spreadsheet and database programs can read.</my:help>
  </my:ui>

  <xsl:template match="/">
    <xsl:text>"Address","Title","Status","MIME Type","Level","Off Site","Last Modified"&#13;&#10;</xsl:text>
    <xsl:for-each select="/sitemap//page">
      <xsl:call-template name="field"><xsl:with-param name="text" select="@uri"/></xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field"><xsl:with-param name="text" select="@title"/></xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field"><xsl:with-param name="text" select="@status"/></xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field"><xsl:with-param name="text" select="@mime-type"/></xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field"><xsl:with-param name="text" select="count(ancestor::page)"/></xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field">
        <xsl:with-param name="text" select="substring('NoYes', 1 + 2 * (@offsite = '1'), 2 + (@offsite = '1'))"/>
      </xsl:call-template>
      <xsl:text>,</xsl:text>
      <xsl:call-template name="field"><xsl:with-param name="text" select="@timemodified"/></xsl:call-template>
      <xsl:text>&#13;&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>

  <!-- RFC 4180: the text between double quotes, each quote doubled. -->
  <xsl:template name="field">
    <xsl:param name="text"/>
    <xsl:text>"</xsl:text>
    <xsl:call-template name="double-quotes"><xsl:with-param name="text" select="string($text)"/></xsl:call-template>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <xsl:template name="double-quotes">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '&quot;')">
        <xsl:value-of select="substring-before($text, '&quot;')"/>
        <xsl:text>""</xsl:text>
        <xsl:call-template name="double-quotes">
          <xsl:with-param name="text" select="substring-after($text, '&quot;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
