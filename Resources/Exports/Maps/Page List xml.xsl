<?xml version="1.0" encoding="UTF-8"?>
<!-- Every page of the map as a flat list of "page" elements with its
     address, title, status, type, level and the pages it links to. -->
<?qvxml-option value="saveXmlMimeType"?>
<?qvxml-option value="saveXmlAllPages"?>
<?qvxml-option value="saveXmlLinks"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:my="http://www.quorvane.com/xsl/template" exclude-result-prefixes="my">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="mapCurrentDateIso8601" select="''"/>

  <my:ui>
    <my:label>Page List (XML)</my:label>
    <my:help>Export the pages of the sitemap to an XML file listing each page with its address, title, status, type, level and the pages it links to, for use in other programs.</my:help>
  </my:ui>

  <xsl:template match="/">
    <pages site="{/sitemap/@name}" scandate="{/sitemap/@scandate}" exported="{$mapCurrentDateIso8601}">
      <xsl:for-each select="/sitemap//page">
        <page id="{@pageid}" address="{@uri}" status="{@status}" level="{count(ancestor::page)}"
            offsite="{@offsite = '1'}">
          <xsl:if test="@mime-type != ''">
            <xsl:attribute name="mime-type"><xsl:value-of select="@mime-type"/></xsl:attribute>
          </xsl:if>
          <xsl:if test="@timemodified">
            <xsl:attribute name="modified"><xsl:value-of select="@timemodified"/></xsl:attribute>
          </xsl:if>
          <title><xsl:value-of select="@title"/></title>
          <xsl:for-each select="links-out/link[@target-pageid != '0']">
            <link to="{@target-pageid}"/>
          </xsl:for-each>
        </page>
      </xsl:for-each>
    </pages>
  </xsl:template>
</xsl:stylesheet>
