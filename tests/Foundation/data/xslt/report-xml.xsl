<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" xmlns:str="http://exslt.org/strings"
    extension-element-prefixes="exsl str">
  <xsl:output method="xml" encoding="ISO-8859-1" indent="no"/>
  <xsl:param name="heading"/>
  <xsl:template match="/">
    <xsl:variable name="rows">
      <xsl:for-each select="//page"><row status="{@status}"><xsl:value-of select="@title"/></row></xsl:for-each>
    </xsl:variable>
    <report heading="{$heading}" missing="{count(exsl:node-set($rows)/row[@status = '404'])}">
      <xsl:for-each select="exsl:node-set($rows)/row">
        <xsl:copy-of select="."/>
        <upper><xsl:value-of select="str:padding(3, '-')"/></upper>
      </xsl:for-each>
    </report>
  </xsl:template>
</xsl:stylesheet>
